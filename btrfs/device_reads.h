// device_reads: bytes at any offset of a device whose source reads whole sectors.
#pragma once
#include <cstdint>

class partition_bytes;

namespace btrfs {

// False when the range lies outside the device or its source fails.
bool read_device(partition_bytes& device, std::uint64_t offset, void* buffer, std::uint32_t length);

}  // namespace btrfs
