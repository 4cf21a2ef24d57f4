// A 20 TiB volume made by mke2fs whose file lies beyond block 2^32: the block
// count, the extent's 48-bit start and the cache carry all 64 bits.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "tests/ext2/debugfs_reference.h"
#include "tests/support/test_env.h"

namespace {

// Compares a prepared image with three text files beside it, which hold the block count, the
// file's content and the physical block it starts at. The test finds the inode by walking the root
// directory, reads the file with caching off and on, then fetches the block by number. The
// directory must be filled before the test runs.
std::string far_dir() { return test_env::tmp_dir() + "/far_volume/"; }

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // This check does not stop the test; a missing number file then gives empty text, on which
    // std::stoull throws.
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(far_volume, a_file_beyond_block_2_to_the_32_reads_through_the_cache_and_around_it) {
    opened_image image(far_dir() + "far.img", program_mode::modern);
    ext2_volume& volume = image.volume();
    EXPECT_EQ(volume.blocks_count(), std::stoull(text_of(far_dir() + "far.blocks")));
    EXPECT_GT(volume.blocks_count(), 1ull << 32);
    const std::string expected = text_of(far_dir() + "far.txt");
    // Stays 0, which is no valid inode number, if the walk meets no such name.
    std::uint32_t far = 0;
    ASSERT_TRUE(directory_walk(volume, volume.root_inode(), [&](const directory_child& c) {
        if (c.name == "far") far = c.inode_number;
    }));
    ASSERT_NE(far, 0u);
    for (block_caching caching : {block_caching::off, block_caching::on}) {
        ext2_file_reader reader(volume, caching);
        ASSERT_TRUE(reader.open(inode_number{far}));
        ASSERT_EQ(reader.size(), expected.size());
        std::string bytes(expected.size(), '\x5A');
        reader.read(0, bytes.size(), bytes.data());
        EXPECT_EQ(bytes, expected);
    }
    // The block itself, as debugfs maps it, past 32 bits.
    const block_number b{std::stoull(text_of(far_dir() + "far.block"))};
    ASSERT_GT(b.value, 0xFFFFFFFFu);
    std::string block(volume.block_size(), '\0');
    ASSERT_TRUE(volume.read_block(b, block.data(), volume.block_size(), block_caching::on));
    EXPECT_EQ(block.substr(0, expected.size()), expected);
}

}  // namespace
