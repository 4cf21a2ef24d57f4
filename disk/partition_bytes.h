// partition_bytes: where a partition's bytes come from, as one seam. The drive
// gives each of its partitions a device_partition_bytes (the partition's own
// device); other sources (a logical volume's extents on several drives, a layer
// of replayed journal blocks over the device) implement the same three calls.
#pragma once
#include <cstdint>

class partition_bytes {
public:
    virtual ~partition_bytes() = default;

    // Whole sectors at a byte offset into the partition. The partition asks only
    // for ranges inside size(); false when the source fails to give them.
    virtual bool read(std::int64_t offset, void* buffer, std::uint32_t length) = 0;

    virtual std::int64_t size() const = 0;
    virtual std::uint32_t sector_size() const = 0;
};
