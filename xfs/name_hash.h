// name_hash: the hash directories index their names by.
#pragma once
#include <cstdint>
#include <string_view>

std::uint32_t directory_name_hash(std::string_view name) noexcept;
