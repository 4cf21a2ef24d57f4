/*
 * Checks the checksums that ext4 keeps in its superblock, group descriptors, inodes, extent nodes
 * and directory blocks. volume_checksums_of comes first: it reads from the superblock which kinds
 * the volume uses and the seed they start from. Extent and directory checks start from a per-inode
 * seed made by inode_checksum_seed, so a block belonging to another inode does not match. Each
 * check returns the stored and computed values with a fault, which text turns into the end of a
 * sentence.
 */
#include "ext2/metadata_checksum.h"

#include <cstdio>
#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"

namespace {

namespace sb {
constexpr std::uint32_t creator_os = 72;
constexpr std::uint32_t checksum_type = 373;
constexpr std::uint32_t checksum_seed = 624;
constexpr std::uint32_t checksum = 1020;
}  // namespace sb

constexpr std::uint32_t creator_linux = 0;
constexpr std::uint8_t checksum_type_crc32c = 1;
constexpr std::uint32_t incompat_bit64 = 0x80;
constexpr std::uint32_t incompat_csum_seed = 0x2000;

constexpr std::uint32_t descriptor_checksum_offset = 30;
constexpr std::uint32_t inode_generation_offset = 100;
constexpr std::uint32_t inode_checksum_lo_offset = 124;
constexpr std::uint32_t inode_checksum_hi_offset = 130;
constexpr std::uint32_t old_inode_size = 128;

constexpr std::uint32_t tail_size = 12;  // the directory leaf's tail record
constexpr std::uint8_t tail_file_type = 0xDE;
constexpr std::uint32_t dx_entry_size = 8;
constexpr std::uint32_t dx_tail_size = 8;
constexpr std::uint32_t dx_root_count_offset = 32;  // ".", "..", then 8 bytes of root info
constexpr std::uint32_t dx_node_count_offset = 8;   // one empty record spanning the block

constexpr std::uint8_t zeros[4] = {};

// Each entry is one byte value pushed through eight shift steps, folding in 0xA001 whenever a 1
// bit drops out. Entry 1 becomes 0xC0C1. The table is built at compile time.
constexpr std::array<std::uint16_t, 256> make_crc16_table() {
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xA001u ^ (c >> 1) : c >> 1;
        table[n] = static_cast<std::uint16_t>(c);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> crc16_table = make_crc16_table();

// The result can be passed back in as crc, so separate pieces are summed as if they were
// contiguous.
std::uint16_t crc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) crc = static_cast<std::uint16_t>(crc16_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

// Feeds the number in its on-disk byte order, so the result is the same on any host.
std::uint32_t crc32c_of_le32(std::uint32_t crc, std::uint32_t value) noexcept {
    std::uint8_t bytes[4];
    store_le32(bytes, value);
    return crc32c(crc, bytes, 4);
}

checksum_check compared(std::uint32_t stored, std::uint32_t computed) noexcept {
    return {stored == computed ? checksum_fault::none : checksum_fault::mismatch, stored, computed};
}

// rec_len as stored; 64 KiB blocks keep a whole-block record as 0xFFFF or 0
// and the high bits of larger lengths in the low two.
std::uint32_t record_length(const std::uint8_t* record, std::uint32_t block_size) noexcept {
    const std::uint32_t stored = load_le16(record + 4);
    if (block_size < 65536) return stored;
    if (stored == 0xFFFF || stored == 0) return block_size;
    return (stored & 0xFFFC) | (stored & 3) << 16;
}

}  // namespace

// Begins with a space because the caller puts the name of the checked structure in front; no fault
// gives an empty string.
std::string checksum_check::text() const {
    char text[96];
    switch (fault) {
        case checksum_fault::none: return "";
        case checksum_fault::mismatch:
            std::snprintf(text, sizeof text, " fails its checksum (stored 0x%08X, computed 0x%08X)",
                          static_cast<unsigned>(stored), static_cast<unsigned>(computed));
            return text;
        case checksum_fault::unknown_type:
            // For this fault, stored holds the checksum type and not a checksum.
            std::snprintf(text, sizeof text, " gives checksum type %u, not CRC-32C (1)", static_cast<unsigned>(stored));
            return text;
        case checksum_fault::no_room: return " leaves no room for its checksum";
    }
    return " has an unknown checksum fault";
}

volume_checksums volume_checksums_of(const superblock_image& superblock) noexcept {
    volume_checksums v;
    const std::uint32_t ro_compat = sb_feature_ro_compat(superblock);
    const std::uint32_t incompat = sb_feature_incompat(superblock);
    v.metadata = (ro_compat & checksum_feature::metadata_csum) != 0;
    // Inode checksums sit in a part of the inode whose meaning depends on the creator system, so
    // they are expected only on volumes made by Linux.
    v.inodes = v.metadata && load_le32(&superblock[sb::creator_os]) == creator_linux;
    v.hashed_directories = (sb_feature_compat(superblock) & checksum_feature::dir_index) != 0;
    // metadata_csum takes precedence: with both feature bits set, descriptors use CRC-32C and not
    // the older CRC-16.
    v.descriptors = v.metadata                                 ? descriptor_checksum::crc32c
                    : (ro_compat & checksum_feature::gdt_csum) ? descriptor_checksum::crc16
                                                               : descriptor_checksum::none;
    // The superblock's descriptor size counts only with the 64-bit feature; without it the
    // descriptor has the basic size.
    v.descriptor_size = (incompat & incompat_bit64) ? sb_desc_size(superblock) : group_descriptor_size;
    std::memcpy(v.uuid.data(), &superblock[superblock_field::uuid], v.uuid.size());
    // A stored seed lets the uuid change without rewriting every checksum. Without that feature
    // the seed is computed from the uuid.
    v.seed = (incompat & incompat_csum_seed) ? load_le32(&superblock[sb::checksum_seed])
                                             : crc32c(~0u, v.uuid.data(), v.uuid.size());
    return v;
}

checksum_check check_superblock_checksum(const superblock_image& superblock) noexcept {
    const std::uint8_t type = superblock[sb::checksum_type];
    // The type is tested first, since a sum made with another algorithm would only show up as a
    // misleading mismatch.
    if (type != checksum_type_crc32c) return {checksum_fault::unknown_type, type, checksum_type_crc32c};
    // The checksum is the superblock's last field, so the sum covers the 1020 bytes before it and
    // no zeroing is needed.
    return compared(load_le32(&superblock[sb::checksum]), crc32c(~0u, superblock.data(), sb::checksum));
}

checksum_check check_descriptor_checksum(const volume_checksums& volume, std::uint32_t group,
                                         const std::uint8_t* descriptor) noexcept {
    const std::uint16_t stored = load_le16(descriptor + descriptor_checksum_offset);
    const std::uint32_t after = descriptor_checksum_offset + 2;
    // The CRC-16 form starts from 0xFFFF and the uuid, and leaves the checksum field out
    // altogether. The CRC-32C form below starts from the volume seed and counts the field as two
    // zero bytes. The group number goes into both, so a descriptor stored in another group's place
    // fails.
    if (volume.descriptors == descriptor_checksum::crc16) {
        std::uint8_t group_bytes[4];
        store_le32(group_bytes, group);
        std::uint16_t crc = crc16(0xFFFF, volume.uuid.data(), volume.uuid.size());
        crc = crc16(crc, group_bytes, 4);
        crc = crc16(crc, descriptor, descriptor_checksum_offset);
        if (volume.descriptor_size > after) crc = crc16(crc, descriptor + after, volume.descriptor_size - after);
        return compared(stored, crc);
    }
    std::uint32_t crc = crc32c_of_le32(volume.seed, group);
    crc = crc32c(crc, descriptor, descriptor_checksum_offset);
    crc = crc32c(crc, zeros, 2);
    if (volume.descriptor_size > after) crc = crc32c(crc, descriptor + after, volume.descriptor_size - after);
    // The field holds 16 bits, so only the low half of the CRC-32C is compared.
    return compared(stored, crc & 0xFFFF);
}

// The generation is included so that blocks left from an earlier use of the same inode number do
// not match.
std::uint32_t inode_checksum_seed(const volume_checksums& volume, std::uint32_t inode_number,
                                  std::uint32_t generation) noexcept {
    return crc32c_of_le32(crc32c_of_le32(volume.seed, inode_number), generation);
}

std::uint32_t inode_generation(const std::uint8_t* record) noexcept {
    return load_le32(record + inode_generation_offset);
}

// The sum covers the whole inode record, with the checksum fields counted as zeros. The low half
// lies in the first 128 bytes; the high half exists only in larger inodes whose extra area reaches
// it.
checksum_check check_inode_checksum(const volume_checksums& volume, std::uint32_t inode_number,
                                    const std::uint8_t* record, std::uint32_t inode_size) noexcept {
    const std::uint32_t seed = inode_checksum_seed(volume, inode_number, inode_generation(record));
    std::uint32_t crc = crc32c(seed, record, inode_checksum_lo_offset);
    crc = crc32c(crc, zeros, 2);
    crc = crc32c(crc, record + inode_checksum_lo_offset + 2, old_inode_size - inode_checksum_lo_offset - 2);
    std::uint32_t stored = load_le16(record + inode_checksum_lo_offset);
    bool has_high = false;
    if (inode_size > old_inode_size) {
        const std::uint32_t extra_end = old_inode_size + load_le16(record + old_inode_size);
        // The extra size counts from byte 128, and the high half occupies bytes 130 and 131, so an
        // extra size of 4 is the least that includes it.
        has_high = extra_end >= inode_checksum_hi_offset + 2 && inode_size >= inode_checksum_hi_offset + 2;
        crc = crc32c(crc, record + old_inode_size, inode_checksum_hi_offset - old_inode_size);
        // If the high half is absent, bytes 130 and 131 are ordinary content and are summed with
        // the rest.
        std::uint32_t rest = inode_checksum_hi_offset;
        if (has_high) {
            crc = crc32c(crc, zeros, 2);
            rest += 2;
            stored |= std::uint32_t{load_le16(record + inode_checksum_hi_offset)} << 16;
        }
        if (inode_size > rest) crc = crc32c(crc, record + rest, inode_size - rest);
    }
    // Without a high half only 16 bits were stored, so the computed value is cut to match.
    return compared(stored, has_high ? crc : crc & 0xFFFF);
}

checksum_check check_extent_node_checksum(std::uint32_t inode_seed, const std::uint8_t* node,
                                          std::uint32_t block_size) noexcept {
    // The tail follows room for the maximum number of entries, not the number in use. In a
    // 4096-byte block with a maximum of 340, it lies at 12 + 12 * 340 = 4092 and just fits.
    const std::uint32_t tail = 12 + 12 * std::uint32_t{load_le16(node + 4)};
    if (tail + 4 > block_size) return {checksum_fault::no_room, 0, 0};
    return compared(load_le32(node + tail), crc32c(inode_seed, node, tail));
}

bool is_directory_index_block(const std::uint8_t* block, std::uint32_t logical, std::uint32_t block_size) noexcept {
    // Block 0 of an indexed directory holds the index root. Deeper index nodes open with one empty
    // record spanning the block, which a leaf with a checksum tail can't have, as the tail takes
    // its last 12 bytes.
    return logical == 0 || record_length(block, block_size) == block_size;
}

checksum_check check_directory_leaf_checksum(std::uint32_t inode_seed, const std::uint8_t* block,
                                             std::uint32_t block_size) noexcept {
    const std::uint8_t* tail = block + block_size - tail_size;
    // The tail is disguised as an unused 12-byte directory record with file type 0xDE. If this
    // pattern is absent, there is no stored sum to compare.
    if (load_le32(tail) != 0 || record_length(tail, block_size) != tail_size || tail[6] != 0 ||
        tail[7] != tail_file_type)
        return {checksum_fault::no_room, 0, 0};
    return compared(load_le32(tail + 8), crc32c(inode_seed, block, block_size - tail_size));
}

checksum_check check_directory_index_checksum(std::uint32_t inode_seed, const std::uint8_t* block,
                                              std::uint32_t block_size) noexcept {
    std::uint32_t count_offset = 0;
    const std::uint32_t first = record_length(block, block_size);
    // The first record tells the two layouts apart. A node's spans the block, and its entry counts
    // follow at byte 8. A root has a 12-byte "." and a ".." filling the rest, then root info with
    // a zero word and a length of 8, so its counts start at byte 32.
    if (first == block_size) {
        count_offset = dx_node_count_offset;
    } else if (first == 12 && record_length(block + 12, block_size) == block_size - 12 && load_le32(block + 24) == 0 &&
               block[29] == 8) {
        count_offset = dx_root_count_offset;
    } else {
        return {checksum_fault::no_room, 0, 0};
    }
    const std::uint32_t limit = load_le16(block + count_offset);
    const std::uint32_t count = load_le16(block + count_offset + 2);
    // The tail is placed after limit entries, but only the count entries in use are summed. With
    // 4096-byte blocks, a root with limit 507 has its tail at 32 + 507 * 8 = 4088, the last 8
    // bytes.
    const std::uint32_t tail = count_offset + limit * dx_entry_size;
    if (count > limit || tail + dx_tail_size > block_size) return {checksum_fault::no_room, 0, 0};
    std::uint32_t crc = crc32c(inode_seed, block, count_offset + count * dx_entry_size);
    // The tail's first four bytes are summed as stored, and its checksum field as zeros.
    crc = crc32c(crc, block + tail, 4);
    crc = crc32c(crc, zeros, 4);
    return compared(load_le32(block + tail + 4), crc);
}
