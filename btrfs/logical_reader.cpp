/*
 * Fills a buffer from logical addresses piece by piece, since a range may cross stripes that lie
 * on different devices. Each round asks the chunk map where the next piece lies, or from which
 * pieces it can be rebuilt, reads that much and moves on. One failed piece fails the whole read,
 * with the buffer perhaps partly written.
 */
#include "btrfs/logical_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "btrfs/device_reads.h"

namespace btrfs {

bool logical_reader::read(std::uint64_t logical, void* buffer, std::uint64_t length, int mirror) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::vector<rebuild_source> sources;
    std::optional<std::uint64_t> also_lost;
    std::vector<std::uint8_t> piece;
    std::array<std::uint8_t, 256> product{};
    while (length > 0) {
        // Mirror 0 goes straight to the plain lookup, as do profiles without parity, for which
        // locate_rebuild returns false. The cap of 1 << 30 keeps a piece's length within
        // read_device's 32-bit parameter.
        if (mirror >= 1 &&
            chunks_.locate_rebuild(logical, std::min<std::uint64_t>(length, 1u << 30), mirror, sources, also_lost)) {
            // Two stripes of a row rebuilt together only for a device that is missing:
            // trying every present one would cost a whole row's reads per pair.
            if (also_lost && devices_.count(*also_lost)) return false;
            std::uint64_t run = sources.front().place.length;
            // The sum is built in place with XOR, which is addition in GF(2^8), so it must start
            // at zero.
            std::fill(out, out + run, 0);
            piece.resize(run);
            for (const rebuild_source& source : sources) {
                auto device = devices_.find(source.place.devid);
                if (device == devices_.end() ||
                    !read_device(*device->second, source.place.offset, piece.data(), static_cast<std::uint32_t>(run)))
                    return false;
                if (source.factor == 1) {
                    for (std::uint64_t i = 0; i < run; ++i) out[i] ^= piece[i];
                    continue;
                }
                // The factor is fixed for a source, so 256 products computed once replace a field
                // multiplication per byte.
                for (int v = 0; v < 256; ++v) product[v] = field_.times(source.factor, static_cast<std::uint8_t>(v));
                for (std::uint64_t i = 0; i < run; ++i) out[i] ^= product[piece[i]];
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
