// A partition as a bounded device: its texts, its bounds, its cache.
#include <gtest/gtest.h>

#include <cstring>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "tests/disk/recording_device.h"
#include "tests/disk/test_images.h"
#include "tests/support/test_env.h"

namespace {


struct drives {
    explicit drives(std::vector<std::string> images, file_system_factory mount = mount_nothing)
        : api(std::move(images)), recorder(api), mount_(mount) {}
    physical_disk& open(std::uint32_t n) {
        opened.push_back(std::make_unique<physical_disk>(recorder, mount_, program_mode::classic));
        opened.back()->open(n);
        return *opened.back();
    }
    image_device_api api;
    recording_device recorder;
    file_system_factory mount_;
    std::vector<std::unique_ptr<physical_disk>> opened;
};

TEST(partition, label_and_location_name_drive_and_partition_number) {
    drives d({disk_fixture("no_linux.img"), disk_fixture("linux_is_number_5.img")});
    d.open(0);
    partition& p = d.open(1).partition(0);
    EXPECT_EQ(p.name(), "Harddisk1_Partition5");
    EXPECT_EQ(p.location(), "\\Device\\Harddisk1\\Partition5");
    EXPECT_EQ(p.type_name(), "Linux native file system (ext2fs/xiafs)");
}

TEST(partition, reads_are_bounded_by_the_partition) {
    drives d({disk_fixture("fat_extended_two_linux.img")});
    partition& p = d.open(0).partition(0);
    char buffer[1024];
    struct row { const char* description; std::int64_t offset; std::uint32_t length; bool ok; };
    const row rows[] = {
        {"first sector", 0, 512, true},
        {"last sector", p.size() - 512, 512, true},
        {"ending past the end", p.size() - 512, 1024, false},
        {"at the end", p.size(), 512, false},
        {"negative offset", -512, 512, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.description);
        const int reads_before = d.recorder.reads;
        EXPECT_EQ(p.read(r.offset, buffer, r.length), r.ok);
        EXPECT_EQ(d.recorder.reads - reads_before, r.ok ? 1 : 0) << "a refused read touches no device";
    }
}

TEST(partition, reads_at_their_true_offsets_beyond_4_gib) {
    drives d({disk_fixture("beyond_4g.img"), disk_fixture("big_partition.img")});
    char buffer[512] = {};
    partition& far = d.open(0).partition(0);
    ASSERT_TRUE(far.read(512, buffer, 512));
    EXPECT_EQ(std::string(buffer, 22), "far-partition-sector-1");

    partition& big = d.open(1).partition(0);
    ASSERT_GT(big.size(), std::int64_t{5} << 30);
    ASSERT_TRUE(big.read((std::int64_t{4} << 30) + (1 << 20), buffer, 512));
    EXPECT_EQ(std::string(buffer, 12), "beyond-4-gib");
}

TEST(partition, every_drive_defines_uses_and_removes_the_same_temporary_name) {
    const std::string one = scratch_path("one.img"), two = scratch_path("two.img");
    for (const std::string& path : {one, two}) {
        write_boot_record(path, 0, {{0x83, 8, 8}});
        write_bytes(path, 8 * 512, path == one ? "drive zero" : "drive one!");
        write_bytes(path, 16 * 512 - 1, std::string(1, '\0'));
    }
    drives d({one, two});
    partition& first = d.open(0).partition(0);
    partition& second = d.open(1).partition(0);

    std::vector<std::string> names;
    for (const std::string& line : d.recorder.log)
        if (line.find("PARTITION_READ") != std::string::npos) names.push_back(line);
    const std::vector<std::string> expected = {
        "define PARTITION_READ_1 \\Device\\Harddisk0\\Partition1", "open \\\\.\\PARTITION_READ_1",
        "remove PARTITION_READ_1 \\Device\\Harddisk0\\Partition1",
        "define PARTITION_READ_1 \\Device\\Harddisk1\\Partition1", "open \\\\.\\PARTITION_READ_1",
        "remove PARTITION_READ_1 \\Device\\Harddisk1\\Partition1"};
    EXPECT_EQ(names, expected);

    char a[512], b[512];
    ASSERT_TRUE(first.read(0, a, 512));
    ASSERT_TRUE(second.read(0, b, 512));
    EXPECT_EQ(std::string(a, 10), "drive zero");
    EXPECT_EQ(std::string(b, 10), "drive one!");
}

TEST(partition, cached_block_reads_cost_one_device_read) {
    drives d({disk_fixture("fat_extended_two_linux.img")}, mount_with_1k_blocks);
    partition& p = d.open(0).partition(0);
    ASSERT_NE(p.cache(), nullptr);
    EXPECT_EQ(p.cache()->slot_count(), 1024u);
    char buffer[1024];
    const int start = d.recorder.reads;
    ASSERT_TRUE(p.read_blocks(4096, buffer, 1024, block_caching::on));
    ASSERT_TRUE(p.read_blocks(4096, buffer, 1024, block_caching::on));
    EXPECT_EQ(d.recorder.reads - start, 1);
    EXPECT_TRUE(p.cache()->contains(4096));

    ASSERT_TRUE(p.read_blocks(8192, buffer, 1024, block_caching::off));
    ASSERT_TRUE(p.read_blocks(8192, buffer, 1024, block_caching::off));
    EXPECT_EQ(d.recorder.reads - start, 3) << "uncached reads always go to the device";
    EXPECT_FALSE(p.cache()->contains(8192));
    EXPECT_EQ(p.cache()->index_size(), 1u);
}

TEST(partition, a_failed_fill_is_not_served_from_the_cache_later) {
    drives d({disk_fixture("fat_extended_two_linux.img")}, mount_with_1k_blocks);
    partition& p = d.open(0).partition(0);
    char buffer[1024];
    d.recorder.fail_reads = true;
    EXPECT_FALSE(p.read_blocks(2048, buffer, 1024, block_caching::on));
    EXPECT_FALSE(p.cache()->contains(2048));
    d.recorder.fail_reads = false;
    const int start = d.recorder.reads;
    EXPECT_TRUE(p.read_blocks(2048, buffer, 1024, block_caching::on));
    EXPECT_EQ(d.recorder.reads - start, 1) << "the block is read again, not taken from the failed slot";
}

// A device may end a read early and still report success; what it did not
// fill must read as zeros, not as whatever the buffer held.
TEST(partition, a_short_successful_read_leaves_zeros_after_the_bytes_read) {
    const std::string path = scratch_path("short.img");
    write_boot_record(path, 0, {{0x83, 8, 8}});
    write_bytes(path, 8 * 512, std::string(4 * 512, 'x'));
    struct row { const char* description; block_caching caching; };
    for (const row& r : {row{"straight from the device", block_caching::off}, row{"through the cache", block_caching::on}}) {
        SCOPED_TRACE(r.description);
        drives d({path}, mount_with_1k_blocks);
        partition& p = d.open(0).partition(0);
        d.recorder.short_by = 300;
        std::vector<char> buffer(1024, '\xAB');
        ASSERT_TRUE(p.read_blocks(1024, buffer.data(), 1024, r.caching));
        EXPECT_EQ(std::string(buffer.data(), 724), std::string(724, 'x'));
        EXPECT_EQ(std::string(buffer.data() + 724, 300), std::string(300, '\0'));
        if (r.caching == block_caching::off) continue;
        d.recorder.short_by = 0;
        std::vector<char> again(1024, '\xAB');
        ASSERT_TRUE(p.read_blocks(1024, again.data(), 1024, block_caching::on));
        EXPECT_EQ(again, std::vector<char>(buffer.begin(), buffer.end())) << "the slot keeps the zeros";
    }
}

TEST(partition, cache_slots_follow_the_block_size) {
    struct row { std::uint32_t block_size; std::uint32_t slots; };
    for (const row& r : {row{1024, 1024}, row{2048, 512}, row{4096, 256}, row{65536, 16}}) {
        SCOPED_TRACE(r.block_size);
        drives d({disk_fixture("fat_extended_two_linux.img")});
        partition& p = d.open(0).partition(0);
        p.set_block_size(r.block_size);
        ASSERT_NE(p.cache(), nullptr);
        EXPECT_EQ(p.cache()->slot_count(), r.slots);
    }
}

}  // namespace
