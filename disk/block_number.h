// block_number: a block of a file system by its number, 64 bits wide; a type of
// its own so that it cannot be passed where an inode, drive or logical block
// number is meant.
#pragma once
#include <compare>
#include <cstdint>
#include <string>

struct block_number {
    std::uint64_t value = 0;

    friend constexpr auto operator<=>(block_number, block_number) = default;
};

inline std::string to_string(block_number b) { return std::to_string(b.value); }
