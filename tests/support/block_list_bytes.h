// block_list_bytes: a device made from a list of 4 KiB blocks, the form of the
// file systems' fuzz corpora (a whole image is mostly zeros): records of a
// little-endian 32-bit block number and the block's 4096 bytes. Blocks at or
// past the device's size are dropped; what no record names reads as zeros.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "disk/partition_bytes.h"

class block_list_bytes : public partition_bytes {
public:
    static constexpr std::uint32_t block = 4096;

    block_list_bytes(const std::uint8_t* data, std::size_t size, std::int64_t device_size);

    // False for a range that is not all on the device, as a real device fails it.
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return device_size_; }
    std::uint32_t sector_size() const override { return 512; }

protected:
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;

private:
    std::int64_t device_size_;
};
