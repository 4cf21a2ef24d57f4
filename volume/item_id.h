// item_id: an item of a volume as its file system names it. Two halves are room
// for a subvolume and an inode number together; a file system with one number
// space keeps the high half 0.
#pragma once
#include <compare>
#include <cstdint>

struct item_id {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    friend constexpr auto operator<=>(const item_id&, const item_id&) = default;
};
