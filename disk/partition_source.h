// partition_source: a partition's own bytes, as a file system's reader takes
// its device (a Btrfs volume one device per partition).
#pragma once
#include "disk/partition.h"
#include "disk/partition_bytes.h"

class partition_source final : public partition_bytes {
public:
    explicit partition_source(partition& owner) : owner_(owner) {}
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        return owner_.read(offset, buffer, length);
    }
    std::int64_t size() const override { return owner_.size(); }
    std::uint32_t sector_size() const override { return owner_.sector_size(); }

private:
    partition& owner_;
};
