/*
 * Finds and decodes a device's superblock. The fixed offsets are tried in order; each block is
 * checked for magic, its own address and its checksum before its fields are taken. Sizes and
 * levels are tested before the result is handed out, so its users can rely on a nonzero sectorsize
 * and a bounded nodesize.
 */
#include "btrfs/superblock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/little_endian.h"
#include "btrfs/btrfs_format.h"
#include "btrfs/device_reads.h"

namespace btrfs {

namespace {

constexpr char magic[8] = {'_', 'B', 'H', 'R', 'f', 'S', '_', 'M'};

// A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 6144 & 6143 is
// 4096. Zero would pass that test, so low must be above 0.
bool power_of_two_between(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

}  // namespace

std::string uuid_text(const uuid& id) {
    // Room for 32 hex digits, 4 dashes and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", id[0],
                  id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11], id[12], id[13],
                  id[14], id[15]);
    return text;
}

bool has_btrfs_magic(const std::uint8_t* block) { return std::memcmp(block + 0x40, magic, 8) == 0; }

std::optional<superblock> decode_superblock(const std::uint8_t* b, std::uint64_t offset) {
    // The block records its own address, so an intact copy found at another offset is refused.
    if (!has_btrfs_magic(b) || load_le64(b + 0x30) != offset) return std::nullopt;
    superblock s;
    s.csum = static_cast<checksum_kind>(load_le16(b + 0xC4));
    if (checksum_size(s.csum) == 0) return std::nullopt;
    // The checksum field takes the first 32 bytes and is left out of the sum.
    if (!checksum_matches(s.csum, b + 32, superblock_size - 32, b)) return std::nullopt;
    std::memcpy(s.fsid.data(), b + 0x20, 16);
    s.generation = load_le64(b + 0x48);
    s.root = load_le64(b + 0x50);
    s.chunk_root = load_le64(b + 0x58);
    s.log_root = load_le64(b + 0x60);
    s.total_bytes = load_le64(b + 0x70);
    s.bytes_used = load_le64(b + 0x78);
    s.num_devices = load_le64(b + 0x88);
    s.sectorsize = load_le32(b + 0x90);
    s.nodesize = load_le32(b + 0x94);
    std::uint32_t sys_size = load_le32(b + 0xA0);
    s.chunk_root_generation = load_le64(b + 0xA4);
    s.incompat_flags = load_le64(b + 0xBC);
    s.root_level = b[0xC6];
    s.chunk_root_level = b[0xC7];
    const std::uint8_t* dev = b + 0xC9;
    s.devid = load_le64(dev);
    s.dev_total_bytes = load_le64(dev + 8);
    std::memcpy(s.dev_uuid.data(), dev + 66, 16);
    const char* label = reinterpret_cast<const char*>(b + 0x12B);
    // The scan is bounded because a label may fill all 256 bytes with no terminator.
    s.label.assign(label, strnlen(label, 256));
    if (s.incompat_flags & incompat::metadata_uuid)
        std::memcpy(s.metadata_fsid.data(), b + 0x23B, 16);
    else
        s.metadata_fsid = s.fsid;
    // sys_size has to be bounded here, before it decides how many bytes are copied out of b.
    if (!power_of_two_between(s.sectorsize, 4096, 65536) || !power_of_two_between(s.nodesize, s.sectorsize, 65536) ||
        sys_size > 2048 || s.root_level >= max_level || s.chunk_root_level >= max_level || s.num_devices == 0)
        return std::nullopt;
    s.sys_chunk_array.assign(b + 0x32B, b + 0x32B + sys_size);
    s.found_at = offset;
    return s;
}

std::optional<superblock> read_superblock(partition_bytes& device) {
    std::optional<superblock> best;
    std::vector<std::uint8_t> block(superblock_size);
    for (std::uint64_t offset : superblock_offsets) {
        if (!read_device(device, offset, block.data(), superblock_size)) continue;
        auto found = decode_superblock(block.data(), offset);
        if (!found) continue;
        if (offset == superblock_offsets[0]) return found;
        // Strictly greater, so among copies of equal generation the one at the earlier offset
        // stays.
        if (!best || found->generation > best->generation) best = found;
    }
    return best;
}

}  // namespace btrfs
