// item_kind: the ten kinds of item the user browses, and the kind of an entry
// from its POSIX mode. The names, ranks and pictures that go with them are the views'.
#pragma once
#include <cstdint>

enum class item_kind : std::int32_t {
    regular_file = 0,
    directory = 1,
    link = 2,
    character_device = 3,
    block_device = 4,
    unknown = 5,
    fifo = 6,
    socket = 7,
    partition = 8,
    physical_disk = 9,
};

inline constexpr int item_kind_count = 10;

// Looks only at the file-type bits, mode & 0xF000.
item_kind kind_from_mode(std::uint32_t mode) noexcept;
