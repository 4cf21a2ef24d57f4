#include "btrfs/logical_reader.h"

#include <algorithm>

#include "btrfs/device_reads.h"

namespace btrfs {

bool logical_reader::read(std::uint64_t logical, void* buffer, std::uint64_t length, int mirror) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        physical_place place;
        if (!chunks_.locate(logical, std::min<std::uint64_t>(length, 1u << 30), mirror, place)) return false;
        auto device = devices_.find(place.devid);
        if (device == devices_.end()) return false;
        if (!read_device(*device->second, place.offset, out, static_cast<std::uint32_t>(place.length))) return false;
        out += place.length;
        logical += place.length;
        length -= place.length;
    }
    return true;
}

}  // namespace btrfs
