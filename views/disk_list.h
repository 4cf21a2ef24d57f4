// disk_list: the opened physical drives, in drive-number order, owned.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "disk/physical_disk.h"

class disk_list {
public:
    disk_list() = default;
    // The drives are closed from the last to the first, as they were opened.
    ~disk_list();
    disk_list(const disk_list&) = delete;
    disk_list& operator=(const disk_list&) = delete;
    disk_list(disk_list&&) noexcept = default;
    disk_list& operator=(disk_list&&) noexcept;

    void append(std::unique_ptr<physical_disk> disk);
    void clear() noexcept;
    // Closes the drive opened last (one that gave nothing to show).
    void remove_last() noexcept {
        if (!disks_.empty()) disks_.pop_back();
    }

    std::size_t size() const noexcept { return disks_.size(); }
    bool empty() const noexcept { return disks_.empty(); }
    physical_disk& operator[](std::size_t i) const { return *disks_[i]; }

private:
    std::vector<std::unique_ptr<physical_disk>> disks_;
};
