// memory_partition_bytes: bytes in memory as the partition an XFS volume is
// mounted on (512-byte sectors); an image file is tests/support/image_file_bytes.h.
#pragma once
#include <cstdint>
#include <vector>

#include "disk/partition_bytes.h"

// The bytes are the caller's (it may change them between mounts: a damage run flips a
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
