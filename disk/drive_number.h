// drive_number: which physical drive (\\.\PhysicalDriveN), a type of its own so
// that it cannot be passed where a partition, block or inode number is meant.
#pragma once
#include <compare>
#include <cstdint>

struct drive_number {
    // Labels and device paths carry 8 bits of it.
    std::uint8_t value = 0;

    friend constexpr auto operator<=>(drive_number, drive_number) = default;
};
