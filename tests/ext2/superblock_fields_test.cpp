// The superblock field names that tests and the reader use, pinned to the byte
// offsets of the on-disk layout, each read back through its accessor.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "ext2/superblock_fields.h"

namespace {

// Holds the constant under test next to an independently written literal, so a changed constant
// cannot change its own expected value.
struct field_case {
    const char* name;
    std::uint32_t named;
    std::uint32_t offset;                                        // as the on-disk layout documents it
    int width;                                                   // bytes
    // The accessors' results widen to 64 bits here, so one comparison serves fields of either
    // width. An empty function tests false, which is how the loop recognises a field without an
    // accessor.
    std::function<std::uint64_t(const superblock_image&)> read;  // empty where the reader has none
};

// A new field needs one row here and no new test code. The second backup_bgs row covers the array
// stride: element 1 lies 4 bytes on, at 0x250. The two encoding fields are adjacent 2-byte fields,
// so an accessor for the first that read 4 bytes would pick up the second and fail.
const field_case field_cases[] = {
    {"inodes_count", superblock_field::inodes_count, 0x0, 4, sb_inodes_count},
    {"blocks_count", superblock_field::blocks_count, 0x4, 4, sb_blocks_count},
    {"first_data_block", superblock_field::first_data_block, 0x14, 4, sb_first_data_block},
    {"log_block_size", superblock_field::log_block_size, 0x18, 4, sb_log_block_size},
    {"log_frag_size", superblock_field::log_frag_size, 0x1C, 4,
     [](const superblock_image& s) { return static_cast<std::uint32_t>(sb_log_frag_size(s)); }},
    {"blocks_per_group", superblock_field::blocks_per_group, 0x20, 4, sb_blocks_per_group},
    {"frags_per_group", superblock_field::frags_per_group, 0x24, 4, {}},
    {"inodes_per_group", superblock_field::inodes_per_group, 0x28, 4, sb_inodes_per_group},
    {"magic", superblock_field::magic, 0x38, 2, sb_magic},
    {"state", superblock_field::state, 0x3A, 2, {}},
    {"rev_level", superblock_field::rev_level, 0x4C, 4, sb_rev_level},
    {"first_ino", superblock_field::first_ino, 0x54, 4, sb_first_ino},
    {"inode_size", superblock_field::inode_size, 0x58, 2, sb_inode_size},
    {"feature_compat", superblock_field::feature_compat, 0x5C, 4, sb_feature_compat},
    {"feature_incompat", superblock_field::feature_incompat, 0x60, 4, sb_feature_incompat},
    {"feature_ro_compat", superblock_field::feature_ro_compat, 0x64, 4, sb_feature_ro_compat},
    {"desc_size", superblock_field::desc_size, 0xFE, 2, sb_desc_size},
    {"first_meta_bg", superblock_field::first_meta_bg, 0x104, 4, sb_first_meta_bg},
    {"blocks_count_hi", superblock_field::blocks_count_hi, 0x150, 4, sb_blocks_count_hi},
    {"backup_bgs_0", superblock_field::backup_bgs, 0x24C, 4,
     [](const superblock_image& s) { return sb_backup_bg(s, 0); }},
    {"backup_bgs_1", superblock_field::backup_bgs + 4, 0x250, 4,
     [](const superblock_image& s) { return sb_backup_bg(s, 1); }},
    {"encoding", superblock_field::encoding, 0x27C, 2,
     [](const superblock_image& s) { return static_cast<std::uint32_t>(sb_encoding(s)); }},
    {"encoding_flags", superblock_field::encoding_flags, 0x27E, 2,
     [](const superblock_image& s) { return static_cast<std::uint32_t>(sb_encoding_flags(s)); }},
};

TEST(superblock_fields, names_lie_at_their_offsets_and_read_only_their_bytes) {
    for (const field_case& c : field_cases) {
        SCOPED_TRACE(c.name);
        // A non-fatal check: after a mismatch the loop still goes on to the remaining fields, and
        // the trace above puts the field's name in the message.
        EXPECT_EQ(c.named, c.offset);
        if (!c.read) continue;
        // Distinct bytes everywhere, so a wrong offset or width reads another value.
        superblock_image s{};
        // 13 is odd, so the values differ within any 256 consecutive bytes: byte 0 is 7, byte 1 is
        // 20, byte 0x38 is 223 after wrapping.
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i * 13 + 7);
        std::uint64_t expected = 0;
        // Goes from the highest byte down because the fields are little-endian. For magic, bytes
        // 0x38 and 0x39 hold 0xDF and 0xEC, so expected becomes 0xEC and then 0xECDF.
        for (int i = c.width - 1; i >= 0; --i) expected = expected << 8 | s[c.offset + i];
        EXPECT_EQ(c.read(s), expected);
    }
}

}  // namespace
