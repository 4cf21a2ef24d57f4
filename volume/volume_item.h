// volume_item: one item of a mounted volume as the rest of the program sees it,
// whatever the file system: what a folder listing gives for each child.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "volume/item_id.h"
#include "volume/item_kind.h"

// Seconds since 1970 (negative before it) and the nanoseconds within them.
struct item_time {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    friend constexpr auto operator<=>(const item_time&, const item_time&) = default;
};

struct volume_item {
    item_id id;
    item_kind kind = item_kind::unknown;
    // The POSIX mode, file-type bits included.
    std::uint32_t mode = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint64_t size = 0;
    item_time atime;
    item_time mtime;
    item_time ctime;
    // The creation time, where the file system records one.
    std::optional<item_time> crtime;
    std::uint32_t link_count = 0;
    // The attribute flags Linux shows with lsattr (FS_IOC_GETFLAGS bits).
    std::uint32_t attributes = 0;
    // The name's bytes as the folder holds them; empty for a root.
    std::string name;
    // A child called "." or ".." where a folder may hold none: damage, which the
    // views name to the user rather than drop.
    bool stray_dot = false;

    friend bool operator==(const volume_item&, const volume_item&) = default;
};
