// lvm_volume_bytes: a logical volume's bytes, as a partition's, read from the
// drives its extent map points into through handles of its own on them,
// opened at the first read that needs them. Threads may read at once.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "disk/device_api.h"
#include "disk/lvm/lvm_extent_map.h"
#include "disk/partition_bytes.h"

class lvm_volume_bytes final : public partition_bytes {
public:
    lvm_volume_bytes(device_api& api, std::shared_ptr<const lvm_extent_map> map);
    ~lvm_volume_bytes() override;
    lvm_volume_bytes(const lvm_volume_bytes&) = delete;
    lvm_volume_bytes& operator=(const lvm_volume_bytes&) = delete;

    // False for a range outside the volume or a drive that fails; the reason
    // is left in win32::last_error().
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return static_cast<std::int64_t>(map_->size()); }
    std::uint32_t sector_size() const override { return 512; }

private:
    win32::handle_t handle_of(std::uint32_t drive);

    device_api& api_;
    std::shared_ptr<const lvm_extent_map> map_;
    std::mutex handles_mutex_;
    std::map<std::uint32_t, win32::handle_t> handles_;
};
