// partition_device: a partition as one device of a Btrfs volume.
#pragma once
#include "disk/partition.h"
#include "disk/partition_bytes.h"

// Passes reads, size and sector size straight through to a partition, so code written for
// partition_bytes can work on one.
class partition_device final : public partition_bytes {
public:
    explicit partition_device(partition& owner) : owner_(owner) {}
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        return owner_.read(offset, buffer, length);
    }
    std::int64_t size() const override { return owner_.size(); }
    std::uint32_t sector_size() const override { return owner_.sector_size(); }

private:
    // Held by reference, so the partition must outlive this object.
    partition& owner_;
};
