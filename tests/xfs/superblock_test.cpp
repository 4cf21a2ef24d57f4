// Mounting: the superblock's refusals, each by name, on a real v5 superblock
// changed in one field (its checksum made right again, so that the field's own
// check is the one that speaks); and the features the property page names.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/image_file_bytes.h"
#include "tests/xfs/memory_partition_bytes.h"
#include "tests/xfs/xfs_helpers.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"
#include "xfs/xfs_volume.h"

namespace {

// One edit of the superblock's bytes, made in place, and a part of the message that the mount must
// then give.
struct refusal_case {
    const char* description;
    std::function<void(std::uint8_t*)> change;
    const char* message;
};

// Returns the refusal's text, or "mounted" when the constructor does not throw.
std::string mount_error(const std::vector<std::uint8_t>& image) {
    memory_partition_bytes bytes(image);
    try {
        xfs_volume volume(bytes, "test");
    } catch (const xfs_error& e) {
        return e.what();
    }
    return "mounted";
}

TEST(superblock, refusals_name_what_is_wrong) {
    // Superblock fields are big-endian, so the last byte of the 32-bit word at 216 holds its
    // lowest bits: 0x10 in byte 216 + 2 is 0x1000 in the word, as the first message shows. The
    // version is the low four bits of byte 101, and the case for it keeps the upper four.
    const std::vector<refusal_case> cases = {
        {"unknown incompatible feature", [](std::uint8_t* sb) { sb[216 + 2] |= 0x10; },
         "incompatible feature not supported: 0x1000"},
        {"parent pointers, a feature named but not read", [](std::uint8_t* sb) { sb[216 + 3] |= 0x80; },
         "incompatible feature not supported: parent pointers"},
        {"needs repair", [](std::uint8_t* sb) { sb[216 + 3] |= 0x10; }, "needing repair"},
        {"external log", [](std::uint8_t* sb) { store_be64(sb + 48, 0); }, "log is on an external device"},
        {"version 3", [](std::uint8_t* sb) { sb[101] = (sb[101] & 0xf0) | 3; }, "version 3 not supported"},
        {"block size not a power of two", [](std::uint8_t* sb) { store_be32(sb + 4, 3000); }, "block size 3000"},
        {"inode size against its log", [](std::uint8_t* sb) { sb[122] = 10; }, "inode size 512"},
        {"no allocation groups", [](std::uint8_t* sb) { store_be32(sb + 88, 0); }, "allocation group geometry"},
        {"more blocks than the groups", [](std::uint8_t* sb) { store_be64(sb + 8, 1ull << 40); },
         "block count does not match"},
        {"directory block size too large", [](std::uint8_t* sb) { sb[192] = 9; }, "directory block size"},
    };
    std::vector<std::uint8_t> image = fixture_bytes("default.img");
    // The untouched image has to mount, or a refusal below could be the fixture's own.
    ASSERT_EQ(mount_error(image), "mounted");
    // The cases share one image, so each must change only these 512 bytes; the copy at the end of
    // the loop puts them back, checksum included, before the next case.
    const std::vector<std::uint8_t> sector(image.begin(), image.begin() + 512);
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.description);
        c.change(image.data());
        // The checksum at 224 covers the whole sector and is stored little-endian, unlike the
        // fields around it.
        reseal(image.data(), 512, 224);
        std::string error = mount_error(image);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        std::copy(sector.begin(), sector.end(), image.begin());
    }
}

TEST(superblock, a_changed_byte_fails_its_checksum) {
    std::vector<std::uint8_t> image = fixture_bytes("default.img");
    image[108] ^= 1;  // in the label
    EXPECT_EQ(mount_error(image), "XFS superblock: checksum does not match");
    // The label is still changed and the checksum still wrong, so this message shows that the
    // magic is looked at before the checksum.
    image[0] = 'Y';
    EXPECT_EQ(mount_error(image), "not an XFS volume");
}

TEST(superblock, a_volume_larger_than_its_partition_is_refused) {
    std::vector<std::uint8_t> image = fixture_bytes("default.img");
    // The superblock at the front stays whole and its checksum right; only the size the partition
    // reports is now too small for the block count.
    image.resize(image.size() / 2);
    EXPECT_NE(mount_error(image).find("larger"), std::string::npos);
}

TEST(superblock, facts_of_the_property_page) {
    image_file_bytes bytes(test_env::fixture_file("xfs_images", "features.img"));
    xfs_volume volume(bytes, "features");
    const xfs_superblock& sb = volume.superblock();
    EXPECT_EQ(sb.label, "Rocky root");
    EXPECT_EQ(sb.block_size, 4096u);
    EXPECT_EQ(sb.data_blocks * sb.block_size, 64u << 20);
    EXPECT_GT(sb.free_blocks, 0u);
    EXPECT_LT(sb.free_blocks, sb.data_blocks);
    // Looks for each name by itself, so further features in the list do not fail the test.
    for (const char* feature : {"crc", "ftype", "sparse inodes", "bigtime", "nrext64", "finobt", "rmapbt", "reflink",
                                "inobtcount"}) {
        SCOPED_TRACE(feature);
        EXPECT_NE(std::find(sb.features.begin(), sb.features.end(), feature), sb.features.end());
    }
}

TEST(superblock, inode_numbers_split_into_group_block_and_slot) {
    xfs_superblock sb;
    sb.ag_block_log = 12;
    sb.inodes_per_block_log = 3;
    // With 12 bits for the block and 3 for the slot, the group starts at bit 15: 65536 + 800 + 5 =
    // 66341 splits back into 2, 100 and 5.
    xfs_inode_place p = inode_place(sb, (std::uint64_t{2} << 15) | (std::uint64_t{100} << 3) | 5);
    EXPECT_EQ(p.ag, 2u);
    EXPECT_EQ(p.ag_block, 100u);
    EXPECT_EQ(p.slot, 5u);
}

}  // namespace
