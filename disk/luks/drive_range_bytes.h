// drive_range_bytes: a range of a drive as a LUKS volume's raw bytes, read
// through a handle of its own on the drive at any offset and length (aligned
// to the drive's sectors underneath). Threads may read at once.
#pragma once
#include <cstdint>

#include "disk/device_api.h"
#include "disk/drive_number.h"
#include "disk/partition_bytes.h"

class drive_range_bytes final : public partition_bytes {
public:
    // Throws win32::win32_error when the drive cannot be opened.
    drive_range_bytes(device_api& api, drive_number drive, std::int64_t start, std::int64_t size,
                      std::uint32_t sector_size);
    ~drive_range_bytes() override;
    drive_range_bytes(const drive_range_bytes&) = delete;
    drive_range_bytes& operator=(const drive_range_bytes&) = delete;

    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return size_; }
    std::uint32_t sector_size() const override { return sector_size_; }

private:
    bool read_aligned(std::int64_t position, void* buffer, std::uint32_t length);

    device_api& api_;
    win32::handle_t handle_ = win32::invalid_handle_value;
    std::int64_t start_;
    std::int64_t size_;
    std::uint32_t sector_size_;
};
