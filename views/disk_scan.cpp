// The start-up scan without the window: drives into a disk_list, their ext2
// partitions into a volume_list.
#include "views/disk_scan.h"

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"
#include "base/win32_error.h"
#include "ext2/ext2_volume.h"
#include "views/error_texts.h"

namespace {

constexpr std::uint32_t linux_native_type = 0x83;

// Partitions whose volume was refused while the layout went on past them.
void report_refused(const physical_disk& disk, const error_report& report) {
    for (std::int32_t p = 0; p < disk.partition_count(); ++p)
        if (const auto* refused = dynamic_cast<const refused_file_system*>(disk.partition(p).fs()))
            report(error_while_text(refused->reason(), "scaning disks."));
}

// The logical volumes of the PVs found over all drives, each group's after
// the partitions of the first drive that holds one of its PVs.
void add_logical_volumes(const disk_list& disks, const error_report& report) {
    std::vector<lvm_found_pv> found;
    for (std::size_t d = 0; d < disks.size(); ++d) {
        for (const lvm_error& e : disks[d].lvm_refusals()) report(error_while_text(e, "scaning disks."));
        const auto& pvs = disks[d].physical_volumes();
        found.insert(found.end(), pvs.begin(), pvs.end());
    }
    for (const lvm_volume_plan& plan : plan_logical_volumes(found)) {
        if (plan.refusal) {
            report(error_while_text(*plan.refusal, "scaning disks."));
            continue;
        }
        for (std::size_t d = 0; d < disks.size(); ++d) {
            if (disks[d].drive_number().value != plan.device) continue;
            try {
                const partition& added = disks[d].add_logical_volume(plan);
                if (const auto* refused = dynamic_cast<const refused_file_system*>(added.fs()))
                    report(error_while_text(refused->reason(), "scaning disks."));
            } catch (const ext2fs::ext2fs_error& e) {
                report(error_while_text(e, "scaning disks."));
            }
        }
    }
}

}  // namespace

void scan_disks(device_api& api, program_mode mode, file_system_factory mount, disk_list& disks,
                const error_report& report) {
    for (std::uint32_t n = 0; n < max_drive_count; ++n) {
        auto disk = std::make_unique<physical_disk>(api, mount, mode);
        try {
            disk->open(drive_number{static_cast<std::uint8_t>(n)});
            report_refused(*disk, report);
        } catch (const ext2fs::ext2fs_error& e) {
            // The drive stays, with the partitions that mounted before this one.
            report_refused(*disk, report);
            report(error_while_text(e, "scaning disks."));
        } catch (const win32::win32_error& e) {
            if (const auto text = drive_open_error_text(e)) report(*text);
            break;
        }
        disks.append(std::move(disk));
    }
    if (mode == program_mode::modern) add_logical_volumes(disks, report);
}

std::size_t scan_partitions(const disk_list& disks, volume_list& volumes, const error_report& report,
                            const partition_scan_hooks& hooks) {
    for (std::size_t d = 0; d < disks.size(); ++d) {
        const physical_disk& disk = disks[d];
        for (std::int32_t p = 0; p < disk.partition_count(); ++p) {
            partition& part = disk.partition(p);
            if (part.type() != linux_native_type) continue;
            try {
                auto* volume = dynamic_cast<ext2_volume*>(part.fs());
                if (!volume) continue;
                const std::size_t k = volumes.append({volume, part.name()});
                if (hooks.volume_added) hooks.volume_added(k, volumes[k]);
            } catch (const ext2fs::ext2fs_error& e) {
                report(error_while_text(e, "scaning partitions."));
            }
        }
    }
    if (hooks.volumes_listed) hooks.volumes_listed();
    if (volumes.empty()) report(no_linux_disks_text);
    return volumes.size();
}
