// The start-up scan without the window: open the drives into a disk_list, then
// collect their ext2 partitions into a volume_list, reporting what goes wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "disk/device_api.h"
#include "disk/luks/luks_unlocker.h"
#include "disk/physical_disk.h"
#include "views/disk_list.h"
#include "views/view_policy.h"
#include "views/volume_list.h"

// Shows one message to the user: the window's error box, the console's stderr.
using error_report = std::function<void(const std::string& text)>;

// Modern mode: what the scan could not read, on drive `drive` (the drive
// number), in its partition or logical volume `partition` (empty: the drive
// itself), and the reader's reason.
struct scan_problem {
    std::uint32_t drive = 0;
    std::string partition;
    std::string reason;
};
using problem_report = std::function<void(const scan_problem& problem)>;

// Drive numbers are 8 bits wide in labels and paths; the scan tries no more.
inline constexpr std::uint32_t max_drive_count = 256;

// Opens drives 0, 1, 2, ... through api, reading their layouts as mode says and
// mounting with mount, until one cannot be opened. A drive whose partition fails
// to mount is kept with the partitions made before it, and the scan goes on. A
// partition that holds a refused_file_system (the modern mount's way) is
// reported in its turn. In modern mode the LVM2 logical volumes on the PVs of
// all drives then follow as partitions; those that cannot be read are reported.
// With `problems`, what goes wrong goes there instead of to `report`, the
// drive and the reason apart, for a front end to tell in its own words.
// `unlock` is asked for each LUKS volume found (modern mode); without it they stay locked.
void scan_disks(device_api& api, const view_policy& policy, file_system_factory mount, disk_list& disks,
                const error_report& report, const problem_report& problems = {}, const luks_unlocker& unlock = {});

// Opens one more drive, number disks.size(), and appends it; false, with the
// problem told, when it cannot be opened (a missing drive is told too). A
// layout read part way is kept, as the scan keeps it.
bool add_disk(device_api& api, const view_policy& policy, file_system_factory mount, disk_list& disks,
              const problem_report& problems, const luks_unlocker& unlock = {});
// The LVM2 logical volumes of the PVs on disks[first_disk] and after, as
// partitions (modern mode's scan adds them over all drives).
void add_logical_volumes(const disk_list& disks, std::size_t first_disk, const problem_report& problems);
// Asks unlock for the locked LUKS volume disks[disk].partition(index), which
// `unlocked` tells. An LVM2 group inside (or one it completes) adds its logical
// volumes then, as the scan adds them; they come back by disk and partition index.
std::vector<std::pair<std::size_t, std::int32_t>> unlock_later(const disk_list& disks, std::size_t disk,
                                                                std::int32_t index, const luks_unlocker& unlock,
                                                                const problem_report& problems, bool& unlocked);

struct partition_scan_hooks {
    // After the volume at index has been appended: the window inserts its tree
    // item and folder box line here. An ext2fs_error thrown here is reported
    // like one of the scan's own, and the scan goes on.
    std::function<void(std::size_t index, const volume_entry& entry)> volume_added;
    // Once every partition has been visited, before an empty list is reported.
    std::function<void()> volumes_listed;
};

// Appends every type-0x83 partition of every disk, in drive and layout order;
// reports when none was found. Returns the number of volumes in the list.
std::size_t scan_partitions(const disk_list& disks, volume_list& volumes, const error_report& report,
                            const partition_scan_hooks& hooks = {});

// The volumes of the disks from `first_disk` on, appended as scan_partitions
// appends them; nothing is reported when there are none. Returns how many were added.
std::size_t add_partitions(const disk_list& disks, std::size_t first_disk, volume_list& volumes,
                           const problem_report& problems, const partition_scan_hooks& hooks = {});
