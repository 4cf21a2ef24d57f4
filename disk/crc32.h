// crc32: the CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320), as GPT
// headers and entry arrays carry it.
#pragma once
#include <cstddef>
#include <cstdint>

std::uint32_t crc32_of(const std::uint8_t* bytes, std::size_t length) noexcept;
