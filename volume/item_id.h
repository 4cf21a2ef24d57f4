// item_id: an item of a volume as its file system names it. Two halves are room
// for a subvolume and an inode number together; a file system with one number
// space names its items by the low half alone, the high half 0.
#pragma once
#include <compare>
#include <cstdint>

struct item_id {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    constexpr item_id() = default;
    // The item of that number where there is one number space (an inode number).
    constexpr item_id(std::uint64_t number) noexcept : low(number) {}
    constexpr item_id(std::uint64_t high_half, std::uint64_t low_half) noexcept : high(high_half), low(low_half) {}

    friend constexpr auto operator<=>(const item_id&, const item_id&) = default;
};
