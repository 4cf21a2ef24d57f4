// lvm_volume_reader: a logical volume's bytes read from the drives its extent
// map points into, through handles of its own on those drives.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "disk/device_api.h"
#include "disk/lvm/lvm_extent_map.h"

class lvm_volume_reader {
public:
    lvm_volume_reader(device_api& api, std::shared_ptr<const lvm_extent_map> map);
    ~lvm_volume_reader();
    lvm_volume_reader(const lvm_volume_reader&) = delete;
    lvm_volume_reader& operator=(const lvm_volume_reader&) = delete;

    std::uint64_t size() const noexcept { return map_->size(); }

    // False for a range outside the volume or a drive that fails; the reason
    // is left in win32::last_error().
    bool read(std::uint64_t offset, void* buffer, std::uint32_t length);

private:
    win32::handle_t handle_of(std::uint32_t drive);

    device_api& api_;
    std::shared_ptr<const lvm_extent_map> map_;
    std::map<std::uint32_t, win32::handle_t> handles_;
};
