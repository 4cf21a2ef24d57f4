// skipped_kinds: the items of a selection that a copy leaves out, by kind.
#pragma once
#include <cstdint>
#include <string>

#include "volume/item_kind.h"

struct skipped_kinds {
    std::uint32_t links = 0;
    std::uint32_t fifos = 0;
    std::uint32_t sockets = 0;
    std::uint32_t devices = 0;  // character and block devices
    std::uint32_t others = 0;   // an inode mode of no known kind

    // Counts one item of a kind that is not copied; false (nothing counted)
    // for the kinds a copy makes: regular files, directories, partitions.
    bool count(item_kind kind) noexcept;
    std::uint32_t total() const noexcept { return links + fifos + sockets + devices + others; }
    bool operator==(const skipped_kinds&) const = default;
};

// "Not copied: 922 links, 1 fifo, 2 devices", the kinds with a count only;
// empty when nothing was left out.
std::string skipped_kinds_text(const skipped_kinds& skipped);
