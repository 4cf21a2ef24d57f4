// Metadata checksums and descriptor bounds on volumes made by mke2fs: every
// checksummed structure the tools locate is checked, its value compared with
// the one dumpe2fs or debugfs prints, and then damaged by one byte.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "ext2/descriptor_bounds.h"
#include "ext2/metadata_checksum.h"
#include "tests/support/test_env.h"

namespace {

std::string images_dir() { return test_env::tmp_dir() + "/checksum_images/"; }

// A file that can't be opened gives an empty vector and no error, so callers have to notice by the
// size or by what they derive from it.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of an image's .checksums listing: which structure it is, where it starts in the image in
// bytes, and the checksum the tools show for it.
struct located {
    std::string kind;
    std::uint32_t inode = 0;  // the group for a descriptor
    std::uint32_t logical = 0;
    std::uint64_t offset = 0;
    std::string printed;  // "-" where the tools print no checksum
};

// Fields are separated by white space and read in the order kind, inode, logical, offset, printed.
// A missing listing yields no rows, which is why the tests also count what they have seen.
std::vector<located> checksums_of(const std::string& name) {
    std::ifstream in(images_dir() + name + ".checksums");
    std::vector<located> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        located row;
        fields >> row.kind >> row.inode >> row.logical >> row.offset >> row.printed;
        rows.push_back(row);
    }
    return rows;
}

// The text is hexadecimal. std::stoul throws on "-", so callers test for that mark first.
std::uint32_t printed_value(const located& row) {
    return static_cast<std::uint32_t>(std::stoul(row.printed, nullptr, 16));
}

// An image held in memory for one test to damage. The superblock and what is derived from it are
// copies taken at construction, so later writes to bytes don't change them.
struct volume_image {
    std::vector<std::uint8_t> bytes;
    superblock_image superblock{};
    volume_checksums checksums;
    std::uint32_t block_size = 0;
    std::uint32_t inode_size = 0;

    explicit volume_image(const std::string& name) : bytes(read_file(images_dir() + name + ".img")) {
        // The superblock occupies bytes 1024 to 2047. A shorter or missing image leaves block_size
        // at 0, and the tests assert on that before they go on.
        if (bytes.size() < 2048) return;
        std::memcpy(superblock.data(), bytes.data() + 1024, superblock.size());
        checksums = volume_checksums_of(superblock);
        // The superblock stores the block size as a shift of 1024: 0 gives 1024 and 2 gives 4096.
        block_size = 1024u << sb_log_block_size(superblock);
        inode_size = sb_inode_size(superblock);
    }
    std::uint8_t* at(std::uint64_t offset) { return bytes.data() + offset; }
};

// What one structure's check says, with the bytes as they are in the image.
checksum_check check_row(volume_image& v, const located& row, const std::map<std::uint32_t, std::uint64_t>& inodes) {
    // The superblock is copied afresh from the image bytes. Using v.superblock instead would miss
    // the byte the test damages, and the mismatch would not appear.
    if (row.kind == "superblock") {
        superblock_image s;
        std::memcpy(s.data(), v.at(row.offset), s.size());
        return check_superblock_checksum(s);
    }
    if (row.kind == "descriptor") return check_descriptor_checksum(v.checksums, row.inode, v.at(row.offset));
    if (row.kind == "inode") return check_inode_checksum(v.checksums, row.inode, v.at(row.offset), v.inode_size);
    // Extent nodes and directory blocks are summed from a seed made of their inode's number and
    // generation, so the owning inode must be in the map; at() throws if the listing lacks it.
    const std::uint32_t seed =
        inode_checksum_seed(v.checksums, row.inode, inode_generation(v.at(inodes.at(row.inode))));
    if (row.kind == "extent") return check_extent_node_checksum(seed, v.at(row.offset), v.block_size);
    if (row.kind == "dx") return check_directory_index_checksum(seed, v.at(row.offset), v.block_size);
    return check_directory_leaf_checksum(seed, v.at(row.offset), v.block_size);
}

// A byte each kind covers: a field of the superblock, descriptor and inode, the
// first entry of a node, the first name of a leaf, an htree root's entries.
std::uint32_t damaged_byte(const std::string& kind) {
    // An extent node opens with a 12-byte header, so byte 12 begins the first entry. The header
    // itself is left alone because its entry limit decides where the checksum lies.
    if (kind == "extent") return 12;
    if (kind == "leaf") return 8;
    // An htree root holds 12 bytes for ".", 12 for "..", 8 of root information and then the limit
    // and count at byte 32. Byte 40 is past those two, so damage there changes the sum without
    // moving the place where the checksum is looked for.
    if (kind == "dx") return 40;
    return 0;
}

// Tells whether the volume keeps a checksum for this kind. Descriptors have their own answer
// because a volume can checksum them with CRC-16 while its other metadata has none; extent nodes,
// leaves and htree blocks follow the metadata flag.
bool checked(const volume_image& v, const std::string& kind) {
    if (kind == "superblock") return v.checksums.metadata;
    if (kind == "descriptor") return v.checksums.descriptors != descriptor_checksum::none;
    if (kind == "inode") return v.checksums.inodes;
    return v.checksums.metadata;
}

struct image_case {
    const char* name;
    const char* feature;  // what mke2fs must have made
    descriptor_checksum descriptors;
    bool metadata;
};

class checksum_image_test : public ::testing::TestWithParam<image_case> {};

// Takes each listed structure through the same steps: check it intact, compare the stored value
// with the printed one, flip one bit, expect a mismatch, and flip the bit back so that later rows
// see the image as it was.
TEST_P(checksum_image_test, every_structure_checks_out_and_fails_when_one_byte_changes) {
    const image_case& c = GetParam();
    volume_image v(c.name);
    ASSERT_GT(v.block_size, 0u) << "no image " << c.name;
    const std::vector<std::uint8_t> feature_bytes = read_file(images_dir() + c.name + ".features");
    const std::string features(feature_bytes.begin(), feature_bytes.end());
    // This is a substring search, so "metadata_csum" is also found in a list that has just
    // "metadata_csum_seed".
    EXPECT_NE(features.find(c.feature), std::string::npos) << features;
    EXPECT_EQ(v.checksums.descriptors, c.descriptors);
    EXPECT_EQ(v.checksums.metadata, c.metadata);

    const std::vector<located> rows = checksums_of(c.name);
    std::map<std::uint32_t, std::uint64_t> inodes;
    std::map<std::string, int> seen;
    // Offsets of the inodes are gathered in a pass of their own, so a block's row may come before
    // the row of the inode that owns it.
    for (const located& row : rows)
        if (row.kind == "inode") inodes[row.inode] = row.offset;
    for (const located& row : rows) {
        SCOPED_TRACE(row.kind + " " + std::to_string(row.inode) + "/" + std::to_string(row.logical) + " at " +
                     std::to_string(row.offset));
        if (!checked(v, row.kind)) {
            EXPECT_EQ(row.printed, "-") << "the tools print a checksum the volume does not keep";
            continue;
        }
        ++seen[row.kind];
        const checksum_check intact = check_row(v, row, inodes);
        EXPECT_TRUE(intact.ok()) << intact.text();
        if (row.printed != "-") {
            EXPECT_EQ(intact.stored, printed_value(row));
        }
        // Leaves for which the tools print no checksum are left out here; their check above still
        // has to succeed.
        if (row.kind == "dx" || (row.kind == "leaf" && row.printed != "-")) {
            EXPECT_EQ(is_directory_index_block(v.at(row.offset), row.logical, v.block_size), row.kind == "dx");
        }

        std::uint8_t& byte = *v.at(row.offset + damaged_byte(row.kind));
        byte ^= 0x10;
        const checksum_check damaged = check_row(v, row, inodes);
        // The same XOR restores the byte, before the expectations run, so a failed one can't leave
        // damage behind for the next row.
        byte ^= 0x10;
        EXPECT_EQ(damaged.fault, checksum_fault::mismatch) << damaged.text();
        // An unchanged stored value shows that the flipped bit was in the summed data and not in
        // the checksum field.
        EXPECT_EQ(damaged.stored, intact.stored);
    }
    // Guards against passing on an empty or partial listing: with metadata checksums each of the
    // six kinds must have been met at least once. Without them the list is empty, and the CRC-16
    // volumes are asked for descriptors below.
    const std::vector<const char*> kinds =
        c.metadata ? std::vector<const char*>{"superblock", "descriptor", "inode", "extent", "leaf", "dx"}
                   : std::vector<const char*>{};
    for (const char* kind : kinds) EXPECT_GT(seen[kind], 0) << kind;
    if (c.descriptors == descriptor_checksum::crc16) {
        EXPECT_GT(seen["descriptor"], 0);
    }
}

// The last two columns must agree with what volume_checksums_of finds. gdt32, for example, expects
// CRC-16 descriptors and no metadata checksums, so its descriptor rows are verified while its
// extent and directory rows must print "-". The names also become test names, so they are limited
// to letters, digits and underscores.
const image_case image_cases[] = {
    {"csum4k", "metadata_csum", descriptor_checksum::crc32c, true},
    {"csum1k", "metadata_csum", descriptor_checksum::crc32c, true},
    {"csum128", "metadata_csum", descriptor_checksum::crc32c, true},
    {"seed", "metadata_csum_seed", descriptor_checksum::crc32c, true},
    {"gdt32", "uninit_bg", descriptor_checksum::crc16, false},
    {"gdt64", "uninit_bg", descriptor_checksum::crc16, false},
    {"plain4k", "extent", descriptor_checksum::none, false},
};

INSTANTIATE_TEST_SUITE_P(volumes, checksum_image_test, ::testing::ValuesIn(image_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(checksum_seed, csum_seed_keeps_the_seed_of_the_uuid_mke2fs_gave) {
    volume_image v("seed");
    ASSERT_GT(v.block_size, 0u);
    // The UUID now in the superblock must not produce the seed; otherwise this image could not
    // tell a stored seed from one computed again.
    EXPECT_NE(v.checksums.seed, crc32c(~0u, v.checksums.uuid.data(), v.checksums.uuid.size()));
    const std::uint8_t first_uuid[16] = {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33,
                                         0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(v.checksums.seed, crc32c(~0u, first_uuid, sizeof first_uuid));
}

TEST(superblock_checksum, a_type_other_than_crc32c_is_named) {
    volume_image v("csum4k");
    ASSERT_GT(v.block_size, 0u);
    // Byte 373 of the superblock is the checksum type. Changing it spoils the sum as well, so the
    // test also shows that the type is reported ahead of a mismatch.
    v.superblock[373] = 2;
    const checksum_check check = check_superblock_checksum(v.superblock);
    EXPECT_EQ(check.fault, checksum_fault::unknown_type);
    EXPECT_EQ(check.text(), " gives checksum type 2, not CRC-32C (1)");
}

// Directory blocks whose checksum has no place: a leaf without its tail
// record, htree nodes whose limit leaves no room for the dx tail.
TEST(directory_checksum, a_block_without_room_for_its_checksum_is_named) {
    volume_image v("csum1k");
    ASSERT_GT(v.block_size, 0u);
    const std::vector<located> rows = checksums_of("csum1k");
    const located* leaf = nullptr;
    const located* root = nullptr;
    for (const located& row : rows) {
        // The pointers refer into rows, which must stay unchanged while they are used. A leaf with
        // a printed checksum has a tail record to damage, and logical block 0 of an indexed
        // directory is the htree root, whose layout the offsets below assume.
        if (!leaf && row.kind == "leaf" && row.printed != "-") leaf = &row;
        if (!root && row.kind == "dx" && row.logical == 0) root = &row;
    }
    ASSERT_TRUE(leaf && root);
    struct damage_case {
        const char* name;
        const located* row;
        std::uint32_t at;
        std::uint8_t value;
    };
    const std::uint32_t b = v.block_size;
    // The leaf's tail is a 12-byte record at the block's end: inode 0 at b - 12, record length 12
    // at b - 8, file type at b - 5. In the root, the limit is at byte 32, the information length
    // at 29 and the length of ".." at 16. For 1 KiB blocks that last length is 1012, or 0x03F4; a
    // low byte of 24 makes it 0x0318, or 792, which no longer reaches the end of the block.
    const damage_case cases[] = {
        {"tail_file_type", leaf, b - 12 + 7, 0x01},
        {"tail_rec_len", leaf, b - 12 + 4, 16},
        {"tail_inode", leaf, b - 12, 5},
        {"root_limit", root, 32, 0xFF},
        {"root_info_length", root, 29, 9},
        {"root_dot_dot_length", root, 12 + 4, 24},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy of the block, so a case doesn't inherit the damage of the one before.
        std::vector<std::uint8_t> block(v.at(c.row->offset), v.at(c.row->offset) + b);
        block[c.at] = c.value;
        const std::uint32_t seed = 0;  // the fault is found before any sum
        const checksum_check check = c.row->kind == "dx" ? check_directory_index_checksum(seed, block.data(), b)
                                                         : check_directory_leaf_checksum(seed, block.data(), b);
        EXPECT_EQ(check.fault, checksum_fault::no_room);
        EXPECT_EQ(check.text(), " leaves no room for its checksum");
    }
}

// ---------------------------------------------------------------- descriptor bounds

group_bounds bounds_of(volume_image& v) {
    group_bounds bounds;
    bounds.first_data_block = sb_first_data_block(v.superblock);
    bounds.blocks_per_group = sb_blocks_per_group(v.superblock);
    bounds.blocks_count = sb_blocks_count(v.superblock);
    // Rounds up to whole blocks: 100 inodes of 128 bytes need 12800 bytes, which is 13 blocks of 1
    // KiB.
    bounds.inode_table_blocks = (sb_inodes_per_group(v.superblock) * v.inode_size + v.block_size - 1) / v.block_size;
    bounds.anywhere_in_volume = (sb_feature_incompat(v.superblock) & 0x200) != 0;  // flex_bg
    return bounds;
}

TEST(descriptor_bounds, every_group_mke2fs_made_is_inside_its_bounds) {
    for (const char* name : {"ext2", "csum4k", "csum1k", "gdt32"}) {
        SCOPED_TRACE(name);
        volume_image v(name);
        ASSERT_GT(v.block_size, 0u);
        const group_bounds bounds = bounds_of(v);
        int groups = 0;
        for (const located& row : checksums_of(name)) {
            if (row.kind != "descriptor") continue;
            ++groups;
            EXPECT_EQ(descriptor_bounds_fault(v.at(row.offset), v.checksums.descriptor_size, row.inode, bounds), "")
                << "group " << row.inode;
        }
        // Two groups at least, so that a group whose range doesn't start at the first data block
        // is covered too.
        EXPECT_GE(groups, 2);
    }
}

TEST(descriptor_bounds, a_table_or_bitmap_placed_outside_is_named) {
    // The fields used are 0 for the block bitmap, 4 for the inode bitmap, 8 for the inode table
    // and 36 for the inode bitmap's high half.
    struct poke {
        std::uint32_t field;  // byte offset in the descriptor
        std::uint32_t value;
    };
    struct bounds_case {
        const char* image;
        std::uint32_t group;
        std::vector<poke> pokes;
        // The fault expected, given the last block of an inode table starting at 0.
        std::function<std::string(std::uint64_t table_end)> expected;
    };
    // ext2 on 1 KiB blocks: groups of 8192 blocks from block 1, 16384 blocks.
    // csum4k: flex_bg and 64-byte descriptors, 4096 blocks from block 0.
    const auto table = [](std::uint32_t group, std::uint64_t first, std::uint64_t end, const char* range) {
        return "the inode table of group " + std::to_string(group) + " (blocks " + std::to_string(first) + " to " +
               std::to_string(first + end) + ") lies outside blocks " + range;
    };
    // The 16384 blocks of the ext2 image are numbered 0 to 16383. Group 0 takes 1 to 8192, which
    // leaves 8193 to 16383 for group 1, one block short of a full group. A table placed at 16300
    // starts inside that range and is refused for where it ends.
    const bounds_case cases[] = {
        {"ext2",
         1,
         {{0, 8192}},
         [](std::uint64_t) {
             return std::string("the block bitmap of group 1 (block 8192) lies outside blocks 8193 to 16383");
         }},
        {"ext2",
         0,
         {{4, 8193}},
         [](std::uint64_t) {
             return std::string("the inode bitmap of group 0 (block 8193) lies outside blocks 1 to 8192");
         }},
        {"ext2", 1, {{8, 16300}}, [&](std::uint64_t end) { return table(1, 16300, end, "8193 to 16383"); }},
        {"ext2", 0, {{8, 0}}, [&](std::uint64_t end) { return table(0, 0, end, "1 to 8192"); }},
        {"csum4k",
         3,
         {{0, 4096}},
         [](std::uint64_t) {
             return std::string("the block bitmap of group 3 (block 4096) lies outside blocks 0 to 4095");
         }},
        {"csum4k", 2, {{8, 4095}}, [&](std::uint64_t end) { return table(2, 4095, end, "0 to 4095"); }},
        // flex_bg: a group's tables may lie in another group.
        {"csum4k", 3, {{4, 100}, {8, 200}}, [](std::uint64_t) { return std::string(); }},
        // 64-byte descriptors: the high half counts.
        {"csum4k",
         1,
         {{4, 18}, {36, 1}},
         [](std::uint64_t) {
             // High half 1 and low half 18 give 2^32 + 18 = 4294967314; the low half alone would
             // lie inside the volume.
             return std::string("the inode bitmap of group 1 (block 4294967314) lies outside blocks 0 to 4095");
         }},
    };
    for (const bounds_case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " group " + std::to_string(c.group));
        volume_image v(c.image);
        ASSERT_GT(v.block_size, 0u);
        const group_bounds bounds = bounds_of(v);
        // A table of one block at 4095 would still fit csum4k, so that case needs a longer one.
        ASSERT_GT(bounds.inode_table_blocks, 1u);
        std::uint64_t offset = 0;
        for (const located& row : checksums_of(c.image))
            if (row.kind == "descriptor" && row.inode == c.group) offset = row.offset;
        // Offset 0 means that no row matched: a descriptor can't be at the very start of the
        // image, ahead of the superblock.
        ASSERT_NE(offset, 0u);
        for (const poke& p : c.pokes) store_le32(v.at(offset + p.field), p.value);
        EXPECT_EQ(descriptor_bounds_fault(v.at(offset), v.checksums.descriptor_size, c.group, bounds),
                  c.expected(bounds.inode_table_blocks - 1));
    }
}

}  // namespace
