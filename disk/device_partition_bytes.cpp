/*
 * Turns reads of any byte range of a partition into whole-sector reads on a device handle. The
 * constructor opens the handle under a short-lived DOS name and the destructor closes it, so the
 * handle is valid for the object's whole life. Aligned ranges go straight to read_sectors(),
 * others through a wider temporary buffer. read_sectors() then reads at an explicit offset, or
 * seeks and reads under a lock.
 */
#include "disk/device_partition_bytes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/last_error.h"
#include "base/trace_error.h"
#include "base/win32_error.h"

device_partition_bytes::device_partition_bytes(device_api& api, std::uint32_t number, const std::string& location,
                                               std::int64_t size, std::uint32_t sector_size, device_reads reads)
    : api_(api), size_(size), sector_size_(sector_size), reads_(reads) {
    char device_name[48];
    std::snprintf(device_name, sizeof device_name, "PARTITION_READ_%u", number);
    if (!api_.define_dos_device(win32::ddd_raw_target_path, device_name, location))
        trace_error("Partition Error: ", win32::last_error());
    handle_ = api_.create_file(std::string("\\\\.\\") + device_name, win32::file_share_read | win32::file_share_write);
    // The name exists only around the open, so every drive's partition 1 can use it in turn.
    if (!api_.define_dos_device(win32::ddd_raw_target_path | win32::ddd_remove_definition, device_name, location))
        trace_error("Partition Error: ", win32::last_error());
    // Thrown only after the removal above, so a failed open goes through it too. The destructor
    // does not run when a constructor throws, so it never gets the invalid handle.
    if (handle_ == win32::invalid_handle_value) throw win32::win32_error("Can't open partition");
}

device_partition_bytes::~device_partition_bytes() { api_.close_handle(handle_); }

bool device_partition_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (offset % sector_size_ == 0 && length % sector_size_ == 0) return read_sectors(offset, buffer, length);
    // A device of 4096-byte sectors reads none smaller: the superblock at byte
    // 1024, a 1 KiB block. The sectors around the range are read, the range kept.
    const std::int64_t first = offset / sector_size_ * sector_size_;
    // Rounds the end up. With 4096-byte sectors, offset 1024 and length 1024 give first 0 and end
    // 6143 / 4096 * 4096 = 4096: one sector is read, and 1024 bytes are copied from its byte 1024.
    const std::int64_t end = (offset + length + sector_size_ - 1) / sector_size_ * sector_size_;
    if (end > size_) return false;
    std::vector<std::uint8_t> sectors(static_cast<std::size_t>(end - first));
    if (!read_sectors(first, sectors.data(), static_cast<std::uint32_t>(sectors.size()))) return false;
    std::memcpy(buffer, sectors.data() + (offset - first), length);
    return true;
}

// Offset and length must be multiples of the sector size: the divisions below round anything else
// down, which would read fewer bytes from an earlier place.
bool device_partition_bytes::read_sectors(std::int64_t offset, void* buffer, std::uint32_t length) {
    const std::int64_t first_sector = offset / sector_size_;
    const std::uint32_t sector_count = length / sector_size_;
    const std::int64_t position = first_sector * sector_size_;
    const std::uint32_t wanted = sector_count * sector_size_;
    std::uint32_t got = 0;
    if (reads_ == device_reads::positioned) {
        if (!api_.read_file_at(handle_, position, buffer, wanted, &got)) {
            trace_error("Error", win32::last_error());
            return false;
        }
    } else {
        const std::lock_guard lock(seek_mutex_);
        if (!api_.set_file_pointer(handle_, position)) {
            trace_error("Error", win32::last_error());
            return false;
        }
        if (!api_.read_file(handle_, buffer, wanted, &got)) {
            trace_error("Error", win32::last_error());
            return false;
        }
    }
    // A short read still counts as success; its tail must not show stale bytes.
    if (got < wanted) std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, wanted - got);
    return true;
}
