// inode_number: an inode of an ext2 volume by its number; a type of its own so
// that it cannot be passed where a block, drive or partition number is meant.
#pragma once
#include <compare>
#include <cstdint>
#include <string>

struct inode_number {
    std::uint32_t value = 0;

    friend constexpr auto operator<=>(inode_number, inode_number) = default;
};

inline std::string to_string(inode_number n) { return std::to_string(n.value); }
