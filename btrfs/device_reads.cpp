/*
 * Reads any byte range by widening it to whole sectors and copying the wanted part out of a
 * temporary buffer; an aligned range goes straight to the caller's buffer.
 */
#include "btrfs/device_reads.h"

#include <cstring>
#include <vector>

#include "disk/partition_bytes.h"

namespace btrfs {

bool read_device(partition_bytes& device, std::uint64_t offset, void* buffer, std::uint32_t length) {
    std::uint64_t size = static_cast<std::uint64_t>(device.size());
    // Comparing with size - offset avoids a sum that could wrap.
    if (offset > size || length > size - offset) return false;
    std::uint32_t sector = device.sector_size() ? device.sector_size() : 512;
    // With 512-byte sectors, offset 700 and length 100 give begin 512 and end 1024, and the copy
    // starts 188 bytes in.
    std::uint64_t begin = offset / sector * sector;
    std::uint64_t end = (offset + length + sector - 1) / sector * sector;
    if (begin == offset && end == offset + length)
        return device.read(static_cast<std::int64_t>(offset), buffer, length);
    if (end > size) return false;
    std::vector<std::uint8_t> whole(end - begin);
    if (!device.read(static_cast<std::int64_t>(begin), whole.data(), static_cast<std::uint32_t>(whole.size())))
        return false;
    std::memcpy(buffer, whole.data() + (offset - begin), length);
    return true;
}

}  // namespace btrfs
