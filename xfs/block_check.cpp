// block_check: v5 self-description and v4 magic of the metadata blocks.
#include "xfs/block_check.h"

#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "xfs/big_endian.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

//                                             structure             magic sz v4          v5          crc blkno uuid owner
const block_layout extent_map_block         {"extent map block",      0, 4, 0x424d4150, 0x424d4133, 64, 24, 40, 56};
const block_layout directory_data_block     {"directory data block",  0, 4, 0x58443244, 0x58444433, 4, 8, 24, 40};
const block_layout directory_block_form     {"directory block",       0, 4, 0x58443242, 0x58444233, 4, 8, 24, 40};
// Leaf and node blocks begin with their sibling links, so their two-byte magic lies at byte 8
// instead of 0. The three layouts share every offset and differ only in magic, which is how a
// reader tells them apart.
const block_layout directory_leaf1_block    {"directory leaf block",  8, 2, 0xd2f1, 0x3df1, 12, 16, 32, 48};
const block_layout directory_leafn_block    {"directory leaf block",  8, 2, 0xd2ff, 0x3dff, 12, 16, 32, 48};
const block_layout directory_node_block     {"directory node block",  8, 2, 0xfebe, 0x3ebe, 12, 16, 32, 48};
const block_layout symlink_block            {"symbolic link block",   0, 4, 0, 0x58534c4d, 12, 40, 16, 32};

// The checksum is computed as if its own four bytes were zero, so the sum runs in three parts:
// before the field, four zeros, after it. The stored value is little-endian, unlike the fields
// around it. crc_offset + 4 must not exceed length, or the last part's length wraps.
bool crc_matches(const std::uint8_t* bytes, std::size_t length, std::size_t crc_offset) {
    std::uint32_t zero = 0;
    std::uint32_t crc = crc32c(~0u, bytes, crc_offset);
    crc = crc32c(crc, &zero, 4);
    crc = crc32c(crc, bytes + crc_offset + 4, length - crc_offset - 4);
    return load_le32(bytes + crc_offset) == ~crc;
}

// A negative byte_offset means the structure lies in the inode itself: inode 131 with -1 gives
// "XFS inode 131, short-form directory in the inode: ...".
std::string structure_damage(const char* structure, std::uint64_t inode, std::int64_t byte_offset,
                             const std::string& what) {
    std::string place = byte_offset < 0 ? " in the inode" : " at byte " + std::to_string(byte_offset);
    return "XFS inode " + std::to_string(inode) + ", " + structure + place + ": " + what;
}

bool has_magic(const xfs_superblock& sb, const block_layout& layout, const std::uint8_t* bytes, std::size_t length) {
    if (length < 64) return false;
    std::uint32_t magic = layout.magic_size == 2 ? load_be16(bytes + layout.magic_offset)
                                                 : load_be32(bytes + layout.magic_offset);
    // Only the magic of the volume's own version counts: a v4 block on a v5 volume is refused.
    return magic == (sb.has_crc ? layout.magic_v5 : layout.magic_v4);
}

void check_block(const xfs_superblock& sb, const block_layout& layout, const std::uint8_t* bytes, std::size_t length,
                 std::uint64_t owner, std::int64_t byte_offset) {
    auto fail = [&](const char* what) { throw xfs_error(structure_damage(layout.structure, owner, byte_offset, what)); };
    if (!has_magic(sb, layout, bytes, length)) fail("wrong magic number");
    if (!sb.has_crc) return;
    // The checksum comes before the fields below, so a mismatch there points to an intact block in
    // the wrong place rather than to garbled bytes.
    if (!crc_matches(bytes, length, layout.crc_offset)) fail("checksum does not match");
    // The block stores its address in 512-byte sectors: one read from byte 8192 must say 16.
    if (load_be64(bytes + layout.block_number_offset) != static_cast<std::uint64_t>(byte_offset) / 512)
        fail("block number does not match its place");
    if (std::memcmp(bytes + layout.uuid_offset, sb.meta_uuid.data(), 16) != 0) fail("belongs to another volume");
    // A stale block of a deleted or different file can pass all the tests above; the owner is what
    // gives it away.
    if (load_be64(bytes + layout.owner_offset) != owner) fail("belongs to another inode");
}
