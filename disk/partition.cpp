#include "disk/partition.h"

#include <cstdio>
#include <cstring>

#include "base/last_error.h"
#include "disk/partition_type_names.h"
#include "disk/physical_disk.h"
#include "base/trace_error.h"
#include "base/win32_error.h"

namespace {

std::string format_numbers(const char* pattern, unsigned first, unsigned second) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, first, second);
    return text;
}

constexpr std::uint32_t cache_bytes = 1048576;

}  // namespace

partition::partition(std::uint32_t type, std::uint32_t number, std::int64_t size,
                     const physical_disk& drive)
    : api_(drive.api()), size_(size), type_(type), number_(number) {
    type_name_ = partition_type_name_of(type);
    name_ = format_numbers("Harddisk%u_Partition%u", drive.drive_number(), number);
    char device_name[48];
    std::snprintf(device_name, sizeof device_name, "PARTITION_READ_%u", number);
    location_ = format_numbers("\\Device\\Harddisk%u\\Partition%u", drive.drive_number(), number);

    if (!api_.define_dos_device(win32::ddd_raw_target_path, device_name, location_))
        trace_error("Partition Error: ", win32::last_error());
    handle_ = api_.create_file(std::string("\\\\.\\") + device_name,
                               win32::file_share_read | win32::file_share_write);
    // The name exists only around the open, so every drive's partition 1 can use it in turn.
    if (!api_.define_dos_device(win32::ddd_raw_target_path | win32::ddd_remove_definition,
                                device_name, location_))
        trace_error("Partition Error: ", win32::last_error());
    if (handle_ == win32::invalid_handle_value) throw win32::win32_error("Can't open partition");

    try {
        file_system_ = drive.make_file_system()(*this);
    } catch (...) {
        api_.close_handle(handle_);
        handle_ = win32::invalid_handle_value;
        throw;
    }
}

partition::~partition() {
    if (handle_ != win32::invalid_handle_value) api_.close_handle(handle_);
    file_system_.reset();
    cache_.reset();
}

bool partition::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (handle_ == win32::invalid_handle_value) return false;
    if (offset < 0) return false;
    if (offset + static_cast<std::int64_t>(length) > size_) return false;
    const std::int64_t first_sector = offset / sector_size_;
    const std::uint32_t sector_count = length / sector_size_;
    if (!api_.set_file_pointer(handle_, first_sector * sector_size_)) {
        trace_error("Error", win32::last_error());
        return false;
    }
    const std::uint32_t wanted = sector_count * sector_size_;
    std::uint32_t got = 0;
    if (!api_.read_file(handle_, buffer, wanted, &got)) {
        trace_error("Error", win32::last_error());
        return false;
    }
    // A short read still counts as success; its tail must not show stale bytes.
    if (got < wanted) std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, wanted - got);
    return true;
}

bool partition::read_blocks(std::int64_t offset, void* buffer, std::uint32_t length, block_caching caching) {
    if (caching == block_caching::off || !cache_) return read(offset, buffer, length);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t remaining = length;
    while (remaining > 0) {
        const bool held = cache_->contains(static_cast<std::uint64_t>(offset));
        std::uint8_t* slot = cache_->get(static_cast<std::uint64_t>(offset));
        if (!held && !read(offset, slot, block_size_)) {
            cache_->discard(static_cast<std::uint64_t>(offset));
            return false;
        }
        const std::uint32_t chunk = remaining < block_size_ ? remaining : block_size_;
        std::memcpy(out, slot, chunk);
        offset += block_size_;
        out += chunk;
        remaining -= chunk;
    }
    return true;
}

void partition::set_block_size(std::uint32_t block_size) {
    block_size_ = block_size;
    // A size that leaves the cache without a slot never gets one; the file
    // system refuses such a volume before it reads a block.
    if (block_size == 0 || block_size > cache_bytes) return;
    cache_ = std::make_unique<block_cache>(block_size, cache_bytes / block_size);
}
