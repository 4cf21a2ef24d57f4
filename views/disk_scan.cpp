// The start-up scan without the window: drives into a disk_list, their ext2
// partitions into a volume_list.
#include "views/disk_scan.h"

#include <set>
#include <stdexcept>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"
#include "base/last_error.h"
#include "base/win32_error.h"
#include "volume/mounted_volume.h"
#include "views/error_texts.h"
#include "views/modern_messages.h"

namespace {

// Drives are opened by number and their logical volumes added as further partitions; after that,
// the partitions of type 0x83 that yield a volume are appended to the volume list. The order
// matters, since the second step walks only the partitions the disks hold by then. Failures on the
// way are told through callbacks and mostly do not end the work. Drives added and LUKS volumes
// unlocked later go through the same helpers as the first scan. Nothing is remembered here between
// calls: the state is in the lists the caller owns.
constexpr std::uint32_t linux_native_type = 0x83;

// Where the scan's failures go: the classic sentence to `report`, or the
// parts of it to `problems` when a front end tells them in its own words.
class scan_reporter {
public:
    scan_reporter(const error_report& report, const problem_report& problems) : report_(report), problems_(problems) {}

    // When both functions are set, problems wins and activity goes unused. The classic sentence is
    // built without the drive and partition. With neither set the failure is dropped.
    void failed(const std::exception& e, const char* activity, std::uint32_t drive, const std::string& partition) const {
        if (problems_)
            problems_({drive, partition, reason_of(e)});
        else if (report_)
            report_(error_while_text(e, activity));
    }

private:
    // References, not copies: both functions must outlive the reporter.
    const error_report& report_;
    const problem_report& problems_;
};

// Partitions whose volume was refused while the layout went on past them.
void report_refused(const physical_disk& disk, const scan_reporter& report) {
    // The cast gives null for a partition without a file system as well as for one of another
    // kind, so both are passed over.
    for (std::int32_t p = 0; p < disk.partition_count(); ++p)
        if (const auto* refused = dynamic_cast<const refused_file_system*>(disk.partition(p).fs()))
            report.failed(refused->reason(), "scaning disks.", disk.drive_number().value,
                          "partition " + disk.partition(p).name());
}

std::string volume_name(const lvm_volume_plan& plan) { return "logical volume " + plan.vg_name + "/" + plan.lv_name; }

// How far each disk's lists of PVs and refused labels had been taken.
struct lvm_marks {
    // One list size per disk, which is also the index of the first entry not yet taken: a mark of
    // 2 on a list of 3 leaves entry 2 as new. This holds only while the lists grow at their end.
    std::vector<std::size_t> pvs;
    std::vector<std::size_t> refusals;
};

lvm_marks marks_of(const disk_list& disks) {
    lvm_marks marks;
    for (std::size_t d = 0; d < disks.size(); ++d) {
        marks.pvs.push_back(disks[d].physical_volumes().size());
        marks.refusals.push_back(disks[d].lvm_refusals().size());
    }
    return marks;
}

// A LUKS volume in a logical volume may hold a PV of its own, and so on: no
// more levels than this are read.
constexpr int max_group_levels = 8;

// The logical volumes of the groups of the PVs found on disks[first] and after
// since `seen`, each group's after the partitions of the first drive that holds
// one of its PVs; volumes added before are passed over. PVs that these volumes
// give in turn (a LUKS volume in one, unlocked) add their groups too. Returns
// the partitions added, by disk and partition index.
std::vector<std::pair<std::size_t, std::int32_t>> add_volumes_of_groups(const disk_list& disks, std::size_t first,
                                                                        lvm_marks seen, const scan_reporter& report) {
    std::vector<std::pair<std::size_t, std::int32_t>> added;
    // Disks without a mark start at 0, so empty marks mean that every PV and refusal counts as
    // new.
    seen.pvs.resize(disks.size(), 0);
    seen.refusals.resize(disks.size(), 0);
    for (int level = 0;; ++level) {
        // The uuids of groups with at least one new PV; the set plans a group once however many of
        // its PVs turned up.
        std::set<std::string> groups;
        for (std::size_t d = first; d < disks.size(); ++d) {
            const auto& refusals = disks[d].lvm_refusals();
            for (std::size_t r = seen.refusals[d]; r < refusals.size(); ++r)
                report.failed(refusals[r], "scaning disks.", disks[d].drive_number().value, {});
            const auto& pvs = disks[d].physical_volumes();
            for (std::size_t v = seen.pvs[d]; v < pvs.size(); ++v)
                if (pvs[v].pv.vg) groups.insert(pvs[v].pv.vg->uuid);
        }
        // Taken before any volume is added, so that PVs which the additions below bring lie past
        // the marks and are found on the next pass.
        seen = marks_of(disks);
        if (groups.empty()) break;
        // Passes 0 to 7 add volumes; a ninth that still finds groups only reports. The message
        // spells out the 8, so it must change together with the constant. disks[first] exists
        // here, because a group was found on it or on a later disk.
        if (level == max_group_levels) {
            report.failed(std::runtime_error("LVM2 groups nested more than 8 levels deep are not read"),
                          "scaning disks.", disks[first].drive_number().value, {});
            break;
        }
        // All PVs, not just the new ones: a new PV may complete a group whose other PVs were seen
        // earlier.
        std::vector<lvm_found_pv> found;
        for (std::size_t d = first; d < disks.size(); ++d) {
            const auto& pvs = disks[d].physical_volumes();
            found.insert(found.end(), pvs.begin(), pvs.end());
        }
        for (const lvm_volume_plan& plan : plan_logical_volumes(found)) {
            // The plans cover old groups too; those that gained no PV in this pass are left alone.
            if (!groups.count(plan.vg_uuid)) continue;
            if (plan.refusal) {
                report.failed(*plan.refusal, "scaning disks.", plan.device, volume_name(plan));
                continue;
            }
            for (std::size_t d = first; d < disks.size(); ++d) {
                // A group that gained a PV is planned again as a whole, so volumes added on an
                // earlier pass must be skipped here or they would appear twice.
                if (disks[d].drive_number().value != plan.device || disks[d].took_logical_volume(plan)) continue;
                try {
                    const partition* made = disks[d].add_logical_volume(plan);
                    if (!made) continue;
                    // The index is read right after the call and relies on the new partition being
                    // the last one. A refused volume is still a partition, so it is returned as
                    // well as reported.
                    added.emplace_back(d, disks[d].partition_count() - 1);
                    if (const auto* refused = dynamic_cast<const refused_file_system*>(made->fs()))
                        report.failed(refused->reason(), "scaning disks.", plan.device, volume_name(plan));
                } catch (const ext2fs::ext2fs_error& e) {
                    // One volume that fails does not keep the others from being added.
                    report.failed(e, "scaning disks.", plan.device, volume_name(plan));
                }
            }
        }
    }
    return added;
}

enum class open_outcome { opened, missing, failed };

// `scanning`: drive numbers are tried until one is missing, which is no problem then.
// LUKS headers that were refused: each line names its volume.
void report_luks_refusals(const physical_disk& disk, const scan_reporter& report) {
    for (const std::string& refusal : disk.luks_refusals())
        report.failed(std::runtime_error(refusal), "scaning disks.", disk.drive_number().value, {});
}

open_outcome open_disk(device_api& api, program_mode reads, file_system_factory mount, disk_list& disks,
                       const error_report& report, const problem_report& problems, bool scanning,
                       const luks_unlocker& unlock) {
    const scan_reporter reporter(report, problems);
    // The next drive number is the count of drives kept, so index and number agree as long as the
    // list has no gaps. Callers stay below 256, which lets the number fit its 8 bits.
    const auto n = static_cast<std::uint32_t>(disks.size());
    auto disk = std::make_unique<physical_disk>(api, mount, reads);
    disk->set_luks_unlocker(unlock);
    try {
        disk->open(drive_number{static_cast<std::uint8_t>(n)});
        report_luks_refusals(*disk, reporter);
        report_refused(*disk, reporter);
    } catch (const ext2fs::ext2fs_error& e) {
        // The drive stays, with the partitions that mounted before this one.
        report_refused(*disk, reporter);
        reporter.failed(e, "scaning disks.", n, {});
    } catch (const win32::win32_error& e) {
        if (problems) {
            const std::string reason =
                e.code() == win32::error_access_denied ? std::string("access to the drive was denied") : e.what();
            // A missing drive is the normal end of a scan and stays silent there, but is told when
            // one particular drive was asked for.
            if (e.code() != win32::error_file_not_found || !scanning) problems({n, {}, reason});
        } else if (const auto text = drive_open_error_text(e)) {
            report(*text);
        }
        // The disk was not appended, so it is closed on return and the list keeps its size.
        return e.code() == win32::error_file_not_found ? open_outcome::missing : open_outcome::failed;
    }
    // A drive whose layout failed part way arrives here too and counts as opened, which lets the
    // scan go on to the next number.
    disks.append(std::move(disk));
    return open_outcome::opened;
}

}  // namespace

void scan_disks(device_api& api, const view_policy& policy, file_system_factory mount, disk_list& disks,
                const error_report& report, const problem_report& problems, const luks_unlocker& unlock) {
    // A drive that fails to open ends the scan just as a missing one does: if drive 1 is denied,
    // drive 2 is not tried.
    for (std::uint32_t n = 0; n < max_drive_count; ++n)
        if (open_disk(api, policy.reads, mount, disks, report, problems, true, unlock) != open_outcome::opened) break;
    // Only after the last drive, since a group may have its PVs on several of them.
    if (policy.volume_managers) add_volumes_of_groups(disks, 0, {}, scan_reporter(report, problems));
}

bool add_disk(device_api& api, const view_policy& policy, file_system_factory mount, disk_list& disks,
              const problem_report& problems, const luks_unlocker& unlock) {
    // With 256 drives in the list the next number would be 256, which wraps to 0 in 8 bits and
    // would open the first drive again.
    if (disks.size() >= max_drive_count) {
        if (problems) problems({static_cast<std::uint32_t>(disks.size()), {}, "no more drives can be opened"});
        return false;
    }
    return open_disk(api, policy.reads, mount, disks, {}, problems, false, unlock) == open_outcome::opened;
}

void add_logical_volumes(const disk_list& disks, std::size_t first_disk, const problem_report& problems) {
    const error_report none;
    add_volumes_of_groups(disks, first_disk, {}, scan_reporter(none, problems));
}

std::vector<std::pair<std::size_t, std::int32_t>> unlock_later(const disk_list& disks, std::size_t disk,
                                                                std::int32_t index, const luks_unlocker& unlock,
                                                                const problem_report& problems, bool& unlocked) {
    // Must come before the unlocking: marks taken afterwards would already count the PVs it
    // brings, and their groups would never be added.
    const lvm_marks before = marks_of(disks);
    unlocked = disks[disk].unlock_partition(index, unlock);
    if (!unlocked) return {};
    const error_report none;
    // From disk 0, not from the unlocked one, because the new PV may complete a group on another
    // drive. An empty result with unlocked set means that no logical volume came of it.
    return add_volumes_of_groups(disks, 0, before, scan_reporter(none, problems));
}

namespace {

std::size_t append_partitions(const disk_list& disks, std::size_t first_disk, volume_list& volumes,
                              const std::function<void(const std::exception&, std::uint32_t, const std::string&)>& failed,
                              const partition_scan_hooks& hooks) {
    const std::size_t before = volumes.size();
    for (std::size_t d = first_disk; d < disks.size(); ++d) {
        const physical_disk& disk = disks[d];
        for (std::int32_t p = 0; p < disk.partition_count(); ++p) {
            partition& part = disk.partition(p);
            if (part.type() != linux_native_type) continue;
            try {
                auto* volume = volume_of(part);
                // No volume here is not a failure, so nothing is reported.
                if (!volume) continue;
                const std::size_t k = volumes.append({volume, part.name()});
                // Called inside the try, so an ext2fs_error from the hook is reported like a
                // failed mount. The volume is already appended by then and stays in the list and
                // in the count.
                if (hooks.volume_added) hooks.volume_added(k, volumes[k]);
            } catch (const ext2fs::ext2fs_error& e) {
                failed(e, disk.drive_number().value, part.name());
            }
        }
    }
    return volumes.size() - before;
}

}  // namespace

std::size_t scan_partitions(const disk_list& disks, volume_list& volumes, const error_report& report,
                            const partition_scan_hooks& hooks) {
    append_partitions(
        disks, 0, volumes,
        [&](const std::exception& e, std::uint32_t, const std::string&) {
            report(error_while_text(e, "scaning partitions."));
        },
        hooks);
    // Runs before the empty list is reported, so the front end has finished its own list when the
    // message appears.
    if (hooks.volumes_listed) hooks.volumes_listed();
    if (volumes.empty()) report(no_linux_disks_text);
    // The size of the whole list, including volumes it held before the call; add_partitions
    // returns only the new ones.
    return volumes.size();
}

std::size_t add_partitions(const disk_list& disks, std::size_t first_disk, volume_list& volumes,
                           const problem_report& problems, const partition_scan_hooks& hooks) {
    const std::size_t added = append_partitions(
        disks, first_disk, volumes,
        [&](const std::exception& e, std::uint32_t drive, const std::string& partition) {
            if (problems) problems({drive, "partition " + partition, reason_of(e)});
        },
        hooks);
    if (hooks.volumes_listed) hooks.volumes_listed();
    return added;
}
