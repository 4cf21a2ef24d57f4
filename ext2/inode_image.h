// inode_image: the first 128 bytes of an on-disk inode, as items carry them.
#pragma once
#include <array>
#include <cstdint>

inline constexpr std::uint32_t inode_image_size = 128;
using inode_image = std::array<std::uint8_t, inode_image_size>;
