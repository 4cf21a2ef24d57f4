#include "disk/physical_disk.h"

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "disk/last_error.h"
#include "disk/little_endian.h"
#include "disk/partition.h"
#include "disk/trace_error.h"
#include "disk/win32_error.h"

namespace {

constexpr std::uint32_t first_layout_request = 3240;  // the header and room for 101 entries
constexpr std::uint8_t linux_native = 0x83;

}  // namespace

physical_disk::physical_disk(device_api& api, file_system_factory make_file_system)
    : api_(api), make_file_system_(std::move(make_file_system)) {}

physical_disk::~physical_disk() { close(); }

bool physical_disk::open(std::uint32_t n) {
    device_path_ = "\\\\.\\PhysicalDrive";
    close();
    drive_number_ = static_cast<std::uint8_t>(n);
    device_path_ += std::to_string(drive_number_);

    handle_ = api_.create_file(device_path_, win32::file_share_read | win32::file_share_write |
                                                 win32::file_share_delete);
    if (handle_ == win32::invalid_handle_value)
        throw win32::win32_error("Can't open physical drive '" + device_path_ + "'");

    std::uint8_t geometry[win32::disk_geometry_size];
    std::uint32_t returned = 0;
    if (!api_.device_io_control(handle_, win32::ioctl_disk_get_drive_geometry, geometry,
                                sizeof geometry, &returned))
        throw win32::win32_error("Can't open execute DeviceIoControl on drive '" + device_path_ + "'");

    read_layout();
    return true;
}

void physical_disk::close() {
    if (handle_ != win32::invalid_handle_value) {
        api_.close_handle(handle_);
        handle_ = win32::invalid_handle_value;
    }
    while (!partitions_.empty()) partitions_.pop_back();
}

::partition& physical_disk::partition(std::int32_t index) const {
    if (index < 0 || index >= partition_count()) throw std::out_of_range("Invalid partition");
    return *partitions_[static_cast<std::size_t>(index)];
}

bool physical_disk::read_layout() {
    if (handle_ == win32::invalid_handle_value) return false;
    std::vector<std::uint8_t> buffer(first_layout_request);
    std::uint32_t returned = 0;
    if (!api_.device_io_control(handle_, win32::ioctl_disk_get_drive_layout, buffer.data(),
                                static_cast<std::uint32_t>(buffer.size()), &returned)) {
        if (win32::last_error() != win32::error_insufficient_buffer) {
            trace_error("Error", win32::last_error());
            return false;
        }
        // Some systems report no needed size with this error; then ask with a
        // buffer large enough for any layout rather than with none.
        const std::size_t larger = returned > buffer.size() ? returned : buffer.size() * 16;
        buffer.assign(larger, 0);
        if (!api_.device_io_control(handle_, win32::ioctl_disk_get_drive_layout, buffer.data(),
                                    static_cast<std::uint32_t>(buffer.size()), &returned)) {
            trace_error("Error", win32::last_error());
            return false;
        }
    }

    // Trust no count beyond what the buffer holds.
    const std::uint64_t room = (buffer.size() - win32::layout_header_size) / win32::layout_entry_size;
    std::uint64_t count = load_le32(buffer.data());
    if (count > room) count = room;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* entry =
            buffer.data() + win32::layout_header_size + i * win32::layout_entry_size;
        if (entry[win32::layout_entry_type] != linux_native) continue;
        partitions_.push_back(std::make_unique<::partition>(
            linux_native, load_le32(entry + win32::layout_entry_number),
            static_cast<std::int64_t>(load_le64(entry + win32::layout_entry_length)), *this));
    }
    return true;
}
