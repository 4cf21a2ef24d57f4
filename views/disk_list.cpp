// disk_list: the opened physical drives, in drive-number order, owned.
#include "views/disk_list.h"

disk_list::~disk_list() { clear(); }

disk_list& disk_list::operator=(disk_list&& other) noexcept {
    if (this != &other) {
        clear();
        disks_ = std::move(other.disks_);
    }
    return *this;
}

void disk_list::append(std::unique_ptr<physical_disk> disk) { disks_.push_back(std::move(disk)); }

void disk_list::clear() noexcept {
    while (!disks_.empty()) disks_.pop_back();
}
