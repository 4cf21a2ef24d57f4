// counted_opens: the image files a run opens, counted by name, and a scan that
// opens what the programs open: every drive, its partitions and the logical
// volumes on them, each read once.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disk/container/disk_image.h"
#include "disk/image_device_api.h"
#include "disk/lvm/lvm_volume_set.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"

struct counted_opens {
    std::map<std::string, int> by_name;  // the file's name without its folder

    container::file_opener opener() {
        return [this](const std::string& path) {
            ++by_name[std::filesystem::path(path).filename().string()];
            return host_file::open_read(path);
        };
    }
};

// Opens every drive of api as the disk scan does, adds the logical volumes that
// can be read, and reads the first sector of every partition; the partitions' names.
inline std::vector<std::string> scan_and_read(image_device_api& api, std::vector<std::unique_ptr<physical_disk>>& disks) {
    const file_system_factory no_file_system = [](partition&) { return std::unique_ptr<file_system>(); };
    std::vector<lvm_found_pv> found;
    for (std::uint32_t drive = 0; drive < api.image_count(); ++drive) {
        disks.push_back(std::make_unique<physical_disk>(api, no_file_system, program_mode::modern));
        disks.back()->open(drive_number{static_cast<std::uint8_t>(drive)});
        found.insert(found.end(), disks.back()->physical_volumes().begin(), disks.back()->physical_volumes().end());
    }
    for (const lvm_volume_plan& plan : plan_logical_volumes(found))
        if (plan.map) disks[plan.device]->add_logical_volume(plan);
    std::vector<std::string> names;
    for (const auto& disk : disks) {
        for (std::int32_t p = 0; p < disk->partition_count(); ++p) {
            std::uint8_t sector[512] = {};
            EXPECT_TRUE(disk->partition(p).read(0, sector, sizeof sector)) << disk->partition(p).name();
            names.push_back(disk->partition(p).name());
        }
    }
    return names;
}
