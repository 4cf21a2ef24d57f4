#include "disk/luks/drive_range_bytes.h"

#include <string>

#include "base/win32_error.h"
#include "disk/luks/whole_sectors.h"

drive_range_bytes::drive_range_bytes(device_api& api, drive_number drive, std::int64_t start, std::int64_t size,
                                     std::uint32_t sector_size)
    : api_(api), start_(start), size_(size), sector_size_(sector_size) {
    handle_ = api_.create_file("\\\\.\\PhysicalDrive" + std::to_string(drive.value),
                               win32::file_share_read | win32::file_share_write | win32::file_share_delete);
    if (handle_ == win32::invalid_handle_value) throw win32::win32_error("Can't open physical drive");
}

drive_range_bytes::~drive_range_bytes() { api_.close_handle(handle_); }

bool drive_range_bytes::read_aligned(std::int64_t position, void* buffer, std::uint32_t length) {
    std::uint32_t got = 0;
    return api_.read_file_at(handle_, position, buffer, length, &got) && got == length;
}

bool drive_range_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (offset < 0 || offset > size_ || length > size_ - offset) return false;
    return read_in_whole_sectors(start_ + offset, buffer, length, sector_size_,
                                 [this](std::int64_t at, std::uint8_t* out, std::uint32_t size) {
                                     return read_aligned(at, out, size);
                                 });
}
