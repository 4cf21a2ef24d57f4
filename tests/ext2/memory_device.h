// memory_device: a byte array standing in for drive 0, holding one bare file
// system (a single type-0x83 partition, number 1), with a log of device reads
// and reads made to fail on demand.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/device_api.h"
#include "disk/physical_disk.h"

class ext2_volume;

class memory_device final : public device_api {
public:
    explicit memory_device(std::vector<std::uint8_t> image) : image_(std::move(image)) {}

    win32::handle_t create_file(const std::string& path, std::uint32_t share_mode) override;
    bool device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                           std::uint32_t* returned) override;
    bool define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) override;
    bool set_file_pointer(win32::handle_t handle, std::int64_t position) override;
    bool read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) override;
    void close_handle(win32::handle_t handle) override;

    struct device_read {
        std::int64_t offset;
        std::uint32_t length;
    };
    // Reads of the partition device, in order.
    std::vector<device_read> reads;

    // Reads that touch [begin, end) of the partition fail until cleared.
    void fail_reads(std::int64_t begin, std::int64_t end) {
        fail_begin_ = begin;
        fail_end_ = end;
    }
    void clear_failures() { fail_begin_ = fail_end_ = 0; }

    // Reads that started at the byte offset of block b of the given size.
    int reads_of_block(std::uint32_t b, std::uint32_t block_size) const;

    std::vector<std::uint8_t>& image() noexcept { return image_; }

private:
    std::vector<std::uint8_t> image_;
    std::int64_t position_ = 0;
    std::int64_t fail_begin_ = 0;
    std::int64_t fail_end_ = 0;
};

// A memory device with its drive opened and its partition mounted as ext2.
// Construction throws what mounting throws.
class mounted_memory_volume {
public:
    explicit mounted_memory_volume(std::vector<std::uint8_t> image);
    ~mounted_memory_volume();

    memory_device& device() noexcept { return *device_; }
    ext2_volume& volume() const;
    ::partition& partition() const;

private:
    std::unique_ptr<memory_device> device_;
    std::unique_ptr<physical_disk> disk_;
};
