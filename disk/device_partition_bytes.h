// device_partition_bytes: a partition's bytes read through its own device, the
// system's name for partition `number` of a drive (location, as
// "\Device\Harddisk0\Partition1"), opened through a temporary DOS device name.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "disk/device_api.h"
#include "disk/partition_bytes.h"

// How each read finds its place on the device.
enum class device_reads {
    seek_then_read,  // SetFilePointer, then ReadFile: one thread at a time
    positioned,      // ReadFile at an offset of its own: threads may read at once
};

class device_partition_bytes final : public partition_bytes {
public:
    // Throws win32::win32_error "Can't open partition".
    device_partition_bytes(device_api& api, std::uint32_t number, const std::string& location, std::int64_t size,
                           std::uint32_t sector_size, device_reads reads = device_reads::seek_then_read);
    ~device_partition_bytes() override;
    device_partition_bytes(const device_partition_bytes&) = delete;
    device_partition_bytes& operator=(const device_partition_bytes&) = delete;

    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return size_; }
    std::uint32_t sector_size() const override { return sector_size_; }

private:
    bool read_sectors(std::int64_t offset, void* buffer, std::uint32_t length);

    device_api& api_;
    win32::handle_t handle_ = win32::invalid_handle_value;
    std::int64_t size_;
    std::uint32_t sector_size_;
    device_reads reads_;
    // A seek and its read are one step for threads that share the handle.
    std::mutex seek_mutex_;
};
