// logical_reader: bytes at the volume's logical addresses, copy by copy, from
// the devices the chunks name.
#pragma once
#include <cstdint>
#include <map>

#include "btrfs/chunk_map.h"

class partition_bytes;

namespace btrfs {

class logical_reader {
public:
    // devices: by device id; a missing member is simply absent.
    logical_reader(const chunk_map& chunks, std::map<std::uint64_t, partition_bytes*> devices)
        : chunks_(chunks), devices_(std::move(devices)) {}

    int copies(std::uint64_t logical) const { return chunks_.copies(logical); }
    // Copy `mirror` of the range; false when a piece is unmapped, on a missing
    // device or unreadable.
    bool read(std::uint64_t logical, void* buffer, std::uint64_t length, int mirror) const;

private:
    const chunk_map& chunks_;
    std::map<std::uint64_t, partition_bytes*> devices_;
    galois_field field_;
};

}  // namespace btrfs
