/*
 * Decides cheaply whether a device looks like a LUKS volume, reading one 512-byte block at a time.
 * The primary header at byte 0 is tried first, then each place a LUKS2 secondary may start. No
 * checksum is verified, so a positive answer can still be followed by a luks_error from
 * read_luks_header.
 */
#include "disk/luks/luks_probe.h"

#include <cstring>
#include <vector>

#include "disk/container/byte_reads.h"
#include "disk/luks/locked_luks_volume.h"

using container::load_be64;

namespace {

constexpr std::uint8_t secondary_magic[6] = {'S', 'K', 'U', 'L', 0xBA, 0xBE};
constexpr std::uint32_t probe_size = 512;

bool read_probe(partition_bytes& device, std::uint64_t offset, std::vector<std::uint8_t>& out) {
    const auto size = static_cast<std::uint64_t>(device.size());
    // A device too small for the block counts as having no header there, not as an error.
    if (offset > size || size - offset < probe_size) return false;
    out.assign(probe_size, 0);
    return device.read(static_cast<std::int64_t>(offset), out.data(), probe_size);
}

}  // namespace

std::optional<luks_version> find_luks_header(partition_bytes& device) {
    std::vector<std::uint8_t> head;
    if (!read_probe(device, 0, head)) return std::nullopt;
    // A magic alone is no header: LUKS1 names its cipher, a LUKS2 copy gives a
    // size the format allows and its own place.
    const auto version = luks_magic(head.data(), head.size());
    // Byte 8 starts the cipher name in LUKS1 but the header size in LUKS2, hence the different
    // tests.
    if (version == luks_version::luks1 && head[8] >= 'a' && head[8] <= 'z') return version;
    if (version == luks_version::luks2 && is_luks2_header_size(load_be64(&head[8])) && load_be64(&head[256]) == 0)
        return version;
    // The stored offset must match the place probed: a block at 32768 that records 16384 is passed
    // over.
    for (std::uint64_t s = 16384; s <= (4u << 20); s *= 2)
        if (read_probe(device, s, head) && std::memcmp(head.data(), secondary_magic, 6) == 0 && head[6] == 0 &&
            head[7] == 2 && load_be64(&head[256]) == s)
            return luks_version::luks2;
    return std::nullopt;
}

std::string luks_type_name(luks_version version, bool locked) {
    return luks_version_name(version) + " encrypted volume" + (locked ? ", locked" : "");
}
