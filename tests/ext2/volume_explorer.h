// explore_volume: mounts drive 0 of a device, walks every directory from the
// root and reads every regular file, within bounds, and tells how it went.
// Used by the damaged-image corpus test and by the fuzz target.
#pragma once
#include <cstdint>
#include <string>

#include "disk/device_api.h"
#include "base/program_mode.h"

struct exploration_limits {
    std::uint32_t directories = 1000;              // directories walked
    std::uint32_t records_per_directory = 100000;  // records looked at in one walk
    std::uint64_t bytes_per_file = 1u << 20;       // content read of one file, from its start
};

struct exploration {
    std::string outcome;  // "refused: <text>", "error: <first error text>" or "clean"
    std::uint32_t directories = 0;
    std::uint32_t children = 0;
    std::uint32_t files_read = 0;
    std::uint64_t bytes_read = 0;
    // CRC-32C over what a listing and a copy show, in walk order: each child's
    // name, inode number, mode, size and modification time, and the bytes read.
    std::uint32_t digest = 0;

    // The outcome with the counts: "clean; 3 directories, 7 children, 3 files".
    std::string summary() const;
};

// Mounts through the mount of the given mode; a volume refused there is
// "refused" as one that throws at mounting.
exploration explore_volume(device_api& api, const exploration_limits& limits = {},
                           program_mode mode = program_mode::classic);
