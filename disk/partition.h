// partition: one Linux native partition as a bounded, read-only device of its own,
// with its block cache and its file system.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "disk/block_cache.h"
#include "disk/block_caching.h"
#include "disk/device_api.h"
#include "disk/file_system.h"

class physical_disk;

class partition {
public:
    // Opens the partition's device and mounts its file system through the drive's
    // factory. Throws win32::win32_error "Can't open partition"; lets the mount's
    // errors through.
    partition(std::uint32_t type, std::uint32_t number, std::int64_t size, const physical_disk& drive);
    virtual ~partition();
    partition(const partition&) = delete;
    partition& operator=(const partition&) = delete;

    // Whole sectors straight from the device; false for a range outside the partition.
    bool read(std::int64_t offset, void* buffer, std::uint32_t length);

    // Whole blocks, through the block cache or straight from the device.
    bool read_blocks(std::int64_t offset, void* buffer, std::uint32_t length, block_caching caching);

    // Called once by the file system while it mounts: makes the 1 MiB cache.
    void set_block_size(std::uint32_t block_size);

    file_system* fs() const noexcept { return file_system_.get(); }
    std::int64_t size() const noexcept { return size_; }
    std::uint32_t type() const noexcept { return type_; }
    std::uint32_t number() const noexcept { return number_; }
    const std::string& type_name() const noexcept { return type_name_; }
    const std::string& location() const noexcept { return location_; }
    const std::string& name() const noexcept { return name_; }
    std::uint32_t block_size() const noexcept { return block_size_; }
    std::uint32_t sector_size() const noexcept { return sector_size_; }
    block_cache* cache() const noexcept { return cache_.get(); }

private:
    device_api& api_;
    win32::handle_t handle_ = win32::invalid_handle_value;
    std::int64_t size_;
    std::uint32_t type_;
    std::string type_name_;
    std::string location_;
    std::string name_;
    std::uint32_t number_;
    std::unique_ptr<file_system> file_system_;
    std::uint32_t block_size_ = 0;
    std::uint32_t sector_size_ = 512;
    std::unique_ptr<block_cache> cache_;
};
