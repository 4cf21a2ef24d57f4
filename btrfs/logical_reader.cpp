#include "btrfs/logical_reader.h"

#include <algorithm>
#include <vector>

#include "btrfs/device_reads.h"

namespace btrfs {

bool logical_reader::read(std::uint64_t logical, void* buffer, std::uint64_t length, int mirror) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::vector<physical_place> sources;
    std::vector<std::uint8_t> piece;
    while (length > 0) {
        if (mirror == 1 && chunks_.locate_rebuild(logical, std::min<std::uint64_t>(length, 1u << 30), sources)) {
            std::uint64_t run = sources.front().length;
            std::fill(out, out + run, 0);
            piece.resize(run);
            for (const physical_place& source : sources) {
                auto device = devices_.find(source.devid);
                if (device == devices_.end() ||
                    !read_device(*device->second, source.offset, piece.data(), static_cast<std::uint32_t>(run)))
                    return false;
                for (std::uint64_t i = 0; i < run; ++i) out[i] ^= piece[i];
            }
            out += run;
            logical += run;
            length -= run;
            continue;
        }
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
