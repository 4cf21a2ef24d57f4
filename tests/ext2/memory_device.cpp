/*
 * Answers the Win32-style device calls from a byte vector, so that the disk and ext2 code can
 * mount and read an image with no drive behind it. create_file hands out one of two handles:
 * control codes are answered for the drive, while seeking and reading work on the partition. A
 * read starts where the last seek or successful read left position_, is logged, and is then tested
 * against the failing range and the image's end. mounted_memory_volume ties such a device to a
 * physical_disk and opens drive 0 at construction, which its accessors rely on.
 */
#include "tests/ext2/memory_device.h"

#include <cstring>

#include "base/last_error.h"
#include "disk/drive_layout_ex.h"
#include "disk/mbr_layout.h"
#include "disk/partition.h"
#include "ext2/ext2_volume.h"

namespace {

constexpr win32::handle_t drive_handle = 1;
constexpr win32::handle_t partition_handle = 2;

}  // namespace

win32::handle_t memory_device::create_file(const std::string& path, std::uint32_t) {
    if (path == "\\\\.\\PhysicalDrive0") return drive_handle;
    if (path == "\\\\.\\PARTITION_READ_1") return partition_handle;
    win32::set_last_error(win32::error_file_not_found);
    return win32::invalid_handle_value;
}

bool memory_device::device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                                      std::uint32_t* returned) {
    *returned = 0;
    if (handle != drive_handle) {
        win32::set_last_error(win32::error_invalid_handle);
        return false;
    }
    std::vector<std::uint8_t> answer;
    if (code == win32::ioctl_disk_get_drive_geometry) {
        answer.assign(win32::disk_geometry_size, 0);
        // The sector size is the little-endian dword at byte 20, so 0x00 then 0x02 reads as
        // 0x0200; the other geometry fields stay zero.
        answer[20] = 0x00;
        answer[21] = 0x02;  // 512 bytes per sector
    } else if (code == win32::ioctl_disk_get_drive_layout) {
        // The entry starts at 0 and spans the whole image, so a partition offset is also an index
        // into image_.
        layout_entry whole{0x83, 1, 0, static_cast<std::int64_t>(image_.size())};
        answer = encode_drive_layout({whole}, 0);
    } else if (code == win32::ioctl_disk_get_drive_layout_ex) {
        // What a modern drive is asked: the same single entry in the extended form.
        layout_entry whole{0x83, 1, 0, static_cast<std::int64_t>(image_.size())};
        answer = encode_drive_layout_ex({whole}, 0);
    } else {
        win32::set_last_error(win32::error_invalid_parameter);
        return false;
    }
    if (out_size < answer.size()) {
        win32::set_last_error(win32::error_insufficient_buffer);
        return false;
    }
    std::memcpy(out, answer.data(), answer.size());
    *returned = static_cast<std::uint32_t>(answer.size());
    return true;
}

bool memory_device::define_dos_device(std::uint32_t, const std::string&, const std::string&) { return true; }

bool memory_device::set_file_pointer(win32::handle_t handle, std::int64_t position) {
    if (handle != partition_handle || position < 0) {
        win32::set_last_error(win32::error_invalid_parameter);
        return false;
    }
    position_ = position;
    return true;
}

bool memory_device::read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) {
    *read = 0;
    if (handle != partition_handle) {
        win32::set_last_error(win32::error_invalid_handle);
        return false;
    }
    // Logged before the checks below, so reads_of_block also counts reads that fail.
    reads.push_back({position_, length});
    const std::int64_t end = position_ + static_cast<std::int64_t>(length);
    // Two half-open ranges overlap: a read ending exactly at fail_begin_ still passes. With both
    // ends at 0 nothing matches, since set_file_pointer refuses negative positions.
    if (position_ < fail_end_ && end > fail_begin_) {
        // Like a device that gave up half-way: part of the buffer is overwritten.
        std::memset(buffer, 0xEE, length / 2);
        win32::set_last_error(win32::error_read_fault);
        return false;
    }
    // A read that crosses the end fails as a whole and leaves position_ where it was; there is no
    // short read.
    if (end > static_cast<std::int64_t>(image_.size())) {
        win32::set_last_error(win32::error_handle_eof);
        return false;
    }
    std::memcpy(buffer, image_.data() + position_, length);
    position_ = end;
    *read = length;
    return true;
}

void memory_device::close_handle(win32::handle_t) {}

int memory_device::reads_of_block(std::uint32_t b, std::uint32_t block_size) const {
    int count = 0;
    for (const device_read& r : reads)
        if (r.offset == static_cast<std::int64_t>(b) * block_size) ++count;
    return count;
}

// device_ is declared before disk_, so it exists when the disk is built on it and is destroyed
// after the disk.
mounted_memory_volume::mounted_memory_volume(std::vector<std::uint8_t> image)
    : device_(std::make_unique<memory_device>(std::move(image))),
      disk_(std::make_unique<physical_disk>(*device_, &ext2_volume::mount, program_mode::classic)) {
    disk_->open(drive_number{0});
}

mounted_memory_volume::~mounted_memory_volume() = default;

::partition& mounted_memory_volume::partition() const { return disk_->partition(0); }

// The cast is unchecked and rests on the disk having been given ext2_volume::mount as its way to
// make a file system.
ext2_volume& mounted_memory_volume::volume() const { return static_cast<ext2_volume&>(*partition().fs()); }
