// image_bytes: an image file, or bytes in memory, as the partition an XFS
// volume is mounted on (512-byte sectors).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/host_file.h"
#include "disk/partition_bytes.h"

class file_partition_bytes final : public partition_bytes {
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit file_partition_bytes(const std::string& path);
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return static_cast<std::int64_t>(file_->size()); }
    std::uint32_t sector_size() const override { return 512; }

private:
    std::unique_ptr<host_file> file_;
};

// Bytes the caller keeps (and may change between mounts: a damage run flips a
// byte in place and puts it back, instead of copying a 64 MiB image each time).
class memory_partition_bytes final : public partition_bytes {
public:
    explicit memory_partition_bytes(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::uint32_t sector_size() const override { return 512; }

private:
    const std::vector<std::uint8_t>& bytes_;
};
