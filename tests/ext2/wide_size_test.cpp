// Sizes beyond 4 GiB: i_size_high by kind and feature, block maps past 4 GiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ext2/inode_extra.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/modern_volume.h"

namespace {

// Checks when the upper half of a file size counts, and that data lying past 4 GiB can be read.
// The first test puts the same high word into a file, a directory and a link, then mounts the
// image under different modes and feature flags. The second maps a single block far into a sparse
// file, reads across its end, and then enlarges the size until opening is refused.
TEST(wide_sizes, i_size_high_counts_for_regular_files_and_largedir_directories) {
    volume_builder builder;  // 128-byte inodes: both modes mount it
    const std::uint32_t file = builder.add_file("tail");
    // Byte 108 of the inode holds the high 32 bits of the size, so 1 adds 4 GiB. The directory and
    // the link get the same value, which leaves kind, mode and feature flag as the causes of a
    // different result.
    builder.put_u32(builder.inode_offset(file) + 108, 1);
    const std::uint32_t dir = builder.new_inode();
    builder.make_directory(dir, 2, {});
    builder.put_u32(builder.inode_offset(dir) + 108, 1);
    const std::uint32_t link = builder.new_inode();
    builder.set_inode(link, 0120777, 5);
    builder.put_u32(builder.inode_offset(link) + 108, 1);
    struct {
        const char* name;
        program_mode mode;
        std::uint32_t incompat;
        std::uint32_t n;
        std::uint32_t size_high;
    } const cases[] = {
        {"modern_file", program_mode::modern, 0, file, 1},
        {"modern_directory", program_mode::modern, 0, dir, 0},
        {"modern_largedir_directory", program_mode::modern, 0x4000, dir, 1},
        {"modern_link", program_mode::modern, 0x4000, link, 0},
        {"classic_file", program_mode::classic, 0x4000, file, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one builder, so the feature words are set anew before the image of this
        // row is taken.
        builder.set_features(0, c.incompat, 0);
        memory_device device(builder.image());
        physical_disk disk(device, ext2_volume::mount_factory({c.mode}), c.mode);
        disk.open(drive_number{0});
        // The volume belongs to the disk, so this reference is good until the end of the loop
        // body. The cast throws if something other than ext2 was mounted.
        auto& volume = dynamic_cast<ext2_volume&>(*disk.partition(0).fs());
        inode_image image{};
        inode_extra extra;
        ASSERT_TRUE(volume.read_inode(inode_number{c.n}, image.data(), &extra));
        EXPECT_EQ(extra.size_high, c.size_high);
        // Directories and links are done after the raw inode check; the reader part is for the two
        // file rows.
        if (c.n != file) continue;
        ext2_file_reader reader(volume, block_caching::off);
        ASSERT_TRUE(reader.open(inode_number{file}));
        // The file holds the 4 bytes of "tail". In modern mode the size is 2^32 + 4 =
        // 4,294,967,300, in classic mode just 4.
        EXPECT_EQ(reader.size(), std::uint64_t{c.size_high} << 32 | 4);
    }
}

TEST(wide_sizes, a_block_map_file_past_4_gib_reads_its_blocks_there) {
    volume_builder builder = modern_builder();
    const std::uint32_t n = builder.new_inode();
    // 4 GiB + 10 bytes of 1 KiB blocks: logical block 4,194,304, in the triple range.
    builder.set_inode(n, 0100644, 10);
    builder.put_u32(builder.inode_offset(n) + 108, 1);
    const std::uint32_t data = builder.allocate_block();
    builder.put_bytes(builder.block_offset(data), "past 4 GiB");
    // 4 GiB divided by 1,024 is 4,194,304. With 256 pointers per block the triple range starts at
    // 12 + 256 + 65,536 = 65,804, so this block needs all three index levels.
    builder.map_logical(n, 4194304, data);
    modern_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), block_caching::off);
    ASSERT_TRUE(reader.open(inode_number{n}));
    EXPECT_EQ(reader.size(), (1ull << 32) + 10);
    // The filler shows which bytes the read leaves alone: 12 are asked for, 10 remain in the file,
    // and the last two must still be 0x5A.
    std::string tail(12, '\x5A');
    reader.read(1ull << 32, 12, tail.data());
    EXPECT_EQ(tail, std::string("past 4 GiB") + "\x5A\x5A");
    // Beyond the triple index of 1 KiB blocks (about 16 GiB) a size is refused.
    builder.put_u32(builder.inode_offset(n) + 108, 5);
    // The size is now 5 * 2^32 + 10 = 21,474,836,490. The mapping reaches (12 + 256 + 65,536 +
    // 16,777,216) blocks of 1,024 bytes, which is 17,247,252,480.
    modern_volume huge(builder.image());
    EXPECT_EQ(read_outcome(huge.volume(), n),
              "Inode 11 claims 21474836490 bytes, more than its block mapping reaches (17247252480)" + corrupt);
}

}  // namespace
