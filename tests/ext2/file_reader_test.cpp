// Reading file contents: ranges, holes, failed device reads, and the device
// reads that cached and uncached reading make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_builder.h"

namespace {

// Reads files from small volumes built in memory and compares the bytes, the error texts and the
// device's log of reads with what was built. Contents come from pattern, a builder lays them out,
// and its image is mounted and opened through ext2_file_reader. The file_read suite runs each of
// its tests with and without caching, since both ways must give the same bytes and errors. The
// plain tests cover opening and the number and length of device reads, where the two ways differ.
const std::string corrupt = ", may be your filesystem corrupt.";

// The i / 251 term keeps blocks apart: i * 7 alone repeats every 256 bytes, which would make all
// 1024-byte blocks equal. With it block 0 starts with 0 and block 1 with 1024 / 251 = 4, so a
// block read from the wrong place shows.
std::string pattern(std::size_t size, int seed = 0) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
    return bytes;
}

// Reads into a buffer with a canary byte after the count: the canary must survive.
std::string read_range(ext2_file_reader& reader, std::uint64_t position, std::uint64_t count) {
    // The extra byte also keeps the buffer from being empty when the count is 0. Bytes the reader
    // leaves unwritten come back as 0x5A and fail the caller's comparison.
    std::vector<char> buffer(count + 1, '\x5A');
    reader.read(position, count, buffer.data());
    EXPECT_EQ(buffer[count], '\x5A') << "written past the count";
    return std::string(buffer.begin(), buffer.end() - 1);
}

struct caching_case {
    block_caching caching;
    const char* name;
};

// GoogleTest makes a new fixture for each test and parameter, so a test may alter the builder
// without touching the others.
class file_read : public ::testing::TestWithParam<caching_case> {
protected:
    volume_builder builder{1024, 1024, 64};
    // That is 14 blocks: 0-11 direct, 12 and 13 through the index, the last holding only 100
    // bytes.
    const std::string content = pattern(13 * 1024 + 100);  // direct blocks and the single index
    std::uint32_t file = builder.add_file(content);
};

TEST_P(file_read, ranges_inside_and_beyond_the_end) {
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), GetParam().caching);
    ASSERT_TRUE(reader.open(inode_number{file}));
    EXPECT_EQ(reader.size(), content.size());
    EXPECT_FALSE(reader.is_directory());
    EXPECT_EQ(reader.number().value, file);
    // The ranges are chosen by where they cross blocks: 1023 + 2050 takes the last byte of block
    // 0, all of 1 and 2 and the first byte of 3. The one at 12 * 1024 - 5 takes five bytes from
    // the last direct block and five from the first indexed one.
    struct {
        std::uint64_t position, count;
    } const cases[] = {{0, content.size()}, {100, 10},           {1000, 100}, {1024, 1024},
                       {1023, 2050},        {12 * 1024 - 5, 10}, {0, 1},      {content.size() - 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + "+" + std::to_string(c.count));
        EXPECT_EQ(read_range(reader, c.position, c.count), content.substr(c.position, c.count));
    }
    // Past the end only what there is is copied; at or beyond the end nothing.
    std::vector<char> buffer(300, '\x5A');
    // Only 50 of the 300 bytes exist. Byte 50 must keep its filling, so the rest is neither
    // written nor zeroed.
    reader.read(content.size() - 50, 300, buffer.data());
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 50), content.substr(content.size() - 50));
    EXPECT_EQ(buffer[50], '\x5A');
    // Filled again because the read above changed the start of the buffer, which the last check
    // looks at.
    std::fill(buffer.begin(), buffer.end(), '\x5A');
    reader.read(content.size(), 10, buffer.data());
    reader.read(content.size() + 4096, 10, buffer.data());
    reader.read(0, 0, buffer.data());
    EXPECT_EQ(buffer[0], '\x5A');
}

TEST_P(file_read, holes_read_as_zeros) {
    const std::uint32_t sparse = builder.new_inode();
    builder.set_inode(sparse, 0100644, 20 * 1024);
    const std::uint32_t b = builder.allocate_block();
    builder.put_bytes(builder.block_offset(b), pattern(1024, 3));
    // Only logical block 5 is mapped. Blocks 6-11 are empty direct entries and 12-19 hang from an
    // index block that was never set, so a hole is met at both levels.
    builder.map_logical(sparse, 5, b);
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), GetParam().caching);
    ASSERT_TRUE(reader.open(inode_number{sparse}));
    const std::string all = read_range(reader, 0, 20 * 1024);
    EXPECT_EQ(all.substr(0, 5 * 1024), std::string(5 * 1024, '\0'));
    EXPECT_EQ(all.substr(5 * 1024, 1024), pattern(1024, 3));
    EXPECT_EQ(all.substr(6 * 1024), std::string(14 * 1024, '\0'));
}

TEST_P(file_read, a_failed_data_read_throws_instead_of_giving_the_previous_block) {
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), GetParam().caching);
    ASSERT_TRUE(reader.open(inode_number{file}));
    // Block 3 is read first, so that its bytes are in the reader's buffer.
    EXPECT_EQ(read_range(reader, 3 * 1024 + 10, 20), content.substr(3 * 1024 + 10, 20));
    const std::uint32_t failing = builder.inode_block(file, 4);
    mounted.device().fail_reads(std::int64_t{failing} * 1024, std::int64_t{failing + 1} * 1024);
    // The first range lies inside the failing block, the second starts four blocks before it and
    // takes whole blocks, so both partial and whole-block reading meet the failure.
    for (auto [position, count] : {std::pair{4 * 1024 + 10, 20}, std::pair{0, 8 * 1024}}) {
        SCOPED_TRACE(position);
        std::vector<char> buffer(count);
        try {
            reader.read(position, count, buffer.data());
            // Does not leave the test, so the second range is still tried.
            ADD_FAILURE() << "no error";
        } catch (const ext2fs::ext2fs_error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("Can't read block"), std::string::npos) << text;
            EXPECT_NE(text.find(" of inode " + std::to_string(file) + corrupt), std::string::npos) << text;
        }
    }
    mounted.device().clear_failures();
    // The same reader must recover: the failed attempt may not leave block 4 marked as held in the
    // buffer.
    EXPECT_EQ(read_range(reader, 4 * 1024 + 10, 20), content.substr(4 * 1024 + 10, 20));
}

TEST_P(file_read, data_blocks_outside_the_volume_are_refused) {
    // The volume has 1024 blocks, so 1023 is the last valid number and 1024 the first outside.
    builder.set_inode_block(file, 2, 1024);
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), GetParam().caching);
    ASSERT_TRUE(reader.open(inode_number{file}));
    // Opening succeeds and so does reading blocks 0 and 1; the bad number is refused only when a
    // read gets to it.
    EXPECT_EQ(read_range(reader, 0, 2048), content.substr(0, 2048));
    std::vector<char> buffer(4096);
    try {
        reader.read(0, 4096, buffer.data());
        FAIL() << "no error";
    } catch (const ext2fs::ext2fs_error& e) {
        EXPECT_EQ(std::string(e.what()), "Attempting to read block 1024 (block count: 1024)" + corrupt);
    }
    // What lies before the bad block was copied.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 2048), content.substr(0, 2048));
}

INSTANTIATE_TEST_SUITE_P(caching, file_read,
                         ::testing::Values(caching_case{block_caching::on, "cached"},
                                           caching_case{block_caching::off, "uncached"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(file_reader, open_0_is_the_root_directory) {
    volume_builder builder;
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), block_caching::on);
    ASSERT_TRUE(reader.open(inode_number{0}));
    // The reader reports the inode it resolved, not the 0 it was given.
    EXPECT_EQ(reader.number().value, 2u);
    EXPECT_TRUE(reader.is_directory());
    EXPECT_EQ(reader.size(), 1024u);
}

TEST(file_reader, open_refuses_unreadable_numbers_and_stays_unopened) {
    volume_builder builder;
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), block_caching::on);
    EXPECT_THROW(reader.open(inode_number{1}), ext2fs::ext2fs_error);
    EXPECT_EQ(reader.number().value, 0u);
    char byte = 'x';
    // Without an opened inode a read copies nothing and does not throw.
    reader.read(0, 1, &byte);
    EXPECT_EQ(byte, 'x');
}

TEST(file_reader, uncached_reads_join_contiguous_blocks_into_one_device_read) {
    volume_builder builder(1024, 1024, 64);
    const std::string content = pattern(200 * 1024 + 300);
    const std::uint32_t file = builder.add_file(content);
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), block_caching::off);
    ASSERT_TRUE(reader.open(inode_number{file}));
    memory_device& device = mounted.device();
    // Load the index blocks first, so that only data reads are counted.
    read_range(reader, 199 * 1024, 1);
    // Blocks 12-267 share the single index, so the one byte read from block 199 has loaded all the
    // mapping this file needs. An unchanged count at the end therefore shows that neither data nor
    // index went through the cache again.
    const std::uint64_t accesses = mounted.partition().cache()->access_count();
    // The device logs its reads in order; those after this mark belong to the read under test.
    const std::size_t mark = device.reads.size();
    EXPECT_EQ(read_range(reader, 0, content.size()), content);
    // The 200 whole blocks lie one after another (the index block behind
    // them); the last part-block goes through the reader's own buffer.
    ASSERT_EQ(device.reads.size() - mark, 2u);
    EXPECT_EQ(device.reads[mark].length, 200u * 1024);
    // A whole block is fetched although only 300 of its bytes belong to the file.
    EXPECT_EQ(device.reads[mark + 1].length, 1024u);
    EXPECT_EQ(mounted.partition().cache()->access_count(), accesses) << "data went around the cache";
}

TEST(file_reader, cached_reads_go_block_by_block_through_the_cache) {
    volume_builder builder(1024, 1024, 64);
    // Eight blocks are all direct, so no index read mixes into the counts.
    const std::string content = pattern(8 * 1024);
    const std::uint32_t file = builder.add_file(content);
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), block_caching::on);
    ASSERT_TRUE(reader.open(inode_number{file}));
    const std::size_t mark = mounted.device().reads.size();
    EXPECT_EQ(read_range(reader, 0, content.size()), content);
    // One device read for each block even though an uncached read would join neighbours.
    EXPECT_EQ(mounted.device().reads.size() - mark, 8u);
    EXPECT_EQ(read_range(reader, 0, content.size()), content);
    EXPECT_EQ(mounted.device().reads.size() - mark, 8u) << "the second pass is served by the cache";
}

TEST(file_reader, uncached_runs_stop_at_holes_and_at_jumps) {
    volume_builder builder(1024, 1024, 64);
    const std::uint32_t file = builder.new_inode();
    builder.set_inode(file, 0100644, 10 * 1024);
    const std::uint32_t first = builder.allocate_blocks(20);
    // Logical 0-2 contiguous, 3 a hole, 4-5 contiguous, 6 far away, 7-9 going backwards.
    const std::uint32_t physical[] = {first,     first + 1,  first + 2,  0,          first + 5,
                                      first + 6, first + 15, first + 12, first + 11, first + 10};
    for (std::uint32_t l = 0; l < 10; ++l) {
        if (physical[l] == 0) continue;
        builder.map_logical(file, l, physical[l]);
        // Seeding with the logical number gives each block its own bytes, so swapped blocks would
        // not compare equal.
        builder.put_bytes(builder.block_offset(physical[l]), pattern(1024, static_cast<int>(l)));
    }
    mounted_memory_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), block_caching::off);
    ASSERT_TRUE(reader.open(inode_number{file}));
    const std::size_t mark = mounted.device().reads.size();
    const std::string all = read_range(reader, 0, 10 * 1024);
    for (std::uint32_t l = 0; l < 10; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(all.substr(l * 1024, 1024),
                  physical[l] ? pattern(1024, static_cast<int>(l)) : std::string(1024, '\0'));
    }
    std::vector<std::uint32_t> lengths;
    for (std::size_t i = mark; i < mounted.device().reads.size(); ++i)
        lengths.push_back(mounted.device().reads[i].length / 1024);
    // The runs are 0-2, 4-5, then 6, 7, 8 and 9 alone. Blocks 7-9 are neighbours on the disk but
    // in descending order, and a run grows only when the next physical number is one higher. The
    // hole costs no read.
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{3, 2, 1, 1, 1, 1}));
}

}  // namespace
