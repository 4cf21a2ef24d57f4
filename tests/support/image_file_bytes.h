// image_file_bytes: an image file as one device (512-byte sectors), with a byte
// of it changed on demand and the ranges read recorded.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk/host_file.h"
#include "disk/partition_bytes.h"

class image_file_bytes final : public partition_bytes {
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit image_file_bytes(const std::string& path);

    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return static_cast<std::int64_t>(file_->size()); }
    std::uint32_t sector_size() const override { return 512; }

    // Every read from now on sees the byte at offset xored with mask.
    void damage(std::uint64_t offset, std::uint8_t mask) { damage_ = {offset, mask}; }
    // [offset, offset + length) of each read, in order.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> reads;

private:
    std::unique_ptr<host_file> file_;
    std::pair<std::uint64_t, std::uint8_t> damage_{0, 0};
};
