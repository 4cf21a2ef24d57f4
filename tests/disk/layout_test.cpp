// Drives and their partition layouts, through disk images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "disk/image_device_api.h"
#include "base/little_endian.h"
#include "disk/partition.h"
#include "disk/partition_type_names.h"
#include "disk/physical_disk.h"
#include "base/win32_error.h"
#include "tests/disk/recording_device.h"
#include "tests/disk/test_images.h"
#include "tests/support/test_env.h"

namespace {

// The members are built in the order they are declared: recorder takes api and disk takes
// recorder, so the disk's layout requests can be counted on their way to the image. Moving a field
// would hand a constructor an object that is not built yet.
struct opened_drive {
    explicit opened_drive(std::vector<std::string> images, program_mode mode = program_mode::classic)
        : api(std::move(images)), recorder(api), disk(recorder, mount_nothing, mode) {}
    image_device_api api;
    recording_device recorder;
    physical_disk disk;
};

struct layout_case {
    const char* description;
    // A bare name is looked up among the fixtures; a value with a slash in it is used as a path
    // unchanged.
    std::string image;
    std::vector<std::uint32_t> numbers;  // of the Linux partitions, in layout order
};

// Cases instantiated from this class run in the suite sfdisk/drive_layout. The plain TESTs below
// share the name drive_layout but not the class, which googletest accepts because the prefix keeps
// the two suites apart.
class drive_layout : public ::testing::TestWithParam<layout_case> {};

TEST_P(drive_layout, gives_the_linux_partitions_in_layout_order) {
    const layout_case& c = GetParam();
    const std::string path = c.image.find('/') == std::string::npos ? disk_fixture(c.image) : c.image;
    opened_drive drive({path});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    // Fatal on a mismatch, since the loop below indexes numbers by the disk's own count.
    ASSERT_EQ(drive.disk.partition_count(), static_cast<int>(c.numbers.size()));
    for (int i = 0; i < drive.disk.partition_count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drive.disk.partition(i).number(), c.numbers[static_cast<std::size_t>(i)]);
        EXPECT_EQ(drive.disk.partition(i).type(), 0x83u);
        EXPECT_EQ(drive.disk.partition(i).type_name(), "Linux native file system (ext2fs/xiafs)");
    }
}

// Both ends are included: range(1, 30) gives 30 numbers, and a first above last gives an empty
// list.
std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t n = first; n <= last; ++n) v.push_back(n);
    return v;
}

// The lambda turns the description into the test's name, so a description may hold letters, digits
// and underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(
    sfdisk, drive_layout,
    ::testing::Values(layout_case{"fat_extended_two_logical", "fat_extended_two_linux.img", {2, 3}},
                      layout_case{"no_linux_partition", "no_linux.img", {}},
                      layout_case{"logical_linux_is_number_5", "linux_is_number_5.img", {5}},
                      layout_case{"thirty_logical", "thirty_logical.img", range(1, 30)}),
    [](const auto& info) { return std::string(info.param.description); });

// With four entries per table, the boot record and thirty extended records make 31 * 4 = 124
// entries, more than the 101 that the first request has room for.
TEST(drive_layout, more_than_101_entries_take_the_second_larger_request) {
    opened_drive drive({disk_fixture("thirty_logical.img")});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.recorder.layout_requests, 2);
    EXPECT_EQ(drive.disk.partition_count(), 30);

    // Three tables of four make 12 entries here, so the first request is enough.
    opened_drive small({disk_fixture("fat_extended_two_linux.img")});
    ASSERT_TRUE(small.disk.open(drive_number{0}));
    EXPECT_EQ(small.recorder.layout_requests, 1);
}

TEST(drive_layout, image_layout_has_four_entries_per_table_in_chain_order) {
    image_device_api api({disk_fixture("fat_extended_two_linux.img")});
    const win32::handle_t drive = api.create_file("\\\\.\\PhysicalDrive0", 0);
    ASSERT_NE(drive, win32::invalid_handle_value);
    // Room for an 8-byte header and 101 entries of 32 bytes: 8 + 32 * 101 = 3240.
    std::vector<std::uint8_t> layout(3240);
    std::uint32_t returned = 0;
    ASSERT_TRUE(api.device_io_control(drive, win32::ioctl_disk_get_drive_layout, layout.data(),
                                      static_cast<std::uint32_t>(layout.size()), &returned));
    api.close_handle(drive);
    // The boot record's table, then one table per extended boot record.
    struct slot {
        std::uint8_t type;
        std::uint32_t number;
    };
    // Each group of four is one table. Partitions that hold data are numbered from 1 across the
    // tables, while the extended entries (0x05) and the empty ones keep number 0, so the first
    // logical partition follows the FAT partition as number 2.
    const std::vector<slot> expected = {{0x06, 1}, {0x05, 0}, {0, 0},    {0, 0}, {0x83, 2}, {0x05, 0},
                                        {0, 0},    {0, 0},    {0x83, 3}, {0, 0}, {0, 0},    {0, 0}};
    ASSERT_EQ(load_le32(layout.data()), expected.size());
    // 8 + 32 * 12 = 392: the size returned covers the entries present, not the whole buffer.
    EXPECT_EQ(returned, 8 + 32 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* entry = layout.data() + 8 + 32 * i;
        EXPECT_EQ(entry[win32::layout_entry_type], expected[i].type);
        EXPECT_EQ(load_le32(entry + win32::layout_entry_number), expected[i].number);
    }
    // Logical partitions start relative to their own boot record.
    EXPECT_EQ(load_le64(layout.data() + 8 + 32 * 4), 10240u * 512);
    // The layout holds byte offsets from the start of the drive, so the sector of the boot record
    // is already added in. Entry 8 is the first of the third table.
    EXPECT_EQ(load_le64(layout.data() + 8 + 32 * 8), 16384u * 512);
}

TEST(drive_layout, partition_sizes_come_from_the_sector_counts) {
    opened_drive drive({disk_fixture("fat_extended_two_linux.img")});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    ASSERT_EQ(drive.disk.partition_count(), 2);
    EXPECT_EQ(drive.disk.partition(0).size(), 4096 * 512);
    EXPECT_EQ(drive.disk.partition(1).size(), 4096 * 512);
}

TEST(drive_layout, a_bare_file_system_is_one_partition_number_1_over_the_whole_file) {
    const std::string path = scratch_path("bare.img");
    // Four bytes written at 1 MiB - 4 make the file exactly 1 MiB long, and nothing is written at
    // its start that could pass for a boot record.
    write_bytes(path, 1024 * 1024 - 4, "tail");
    opened_drive drive({path});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    ASSERT_EQ(drive.disk.partition_count(), 1);
    EXPECT_EQ(drive.disk.partition(0).number(), 1u);
    EXPECT_EQ(drive.disk.partition(0).size(), 1024 * 1024);
}

TEST(drive_layout, an_empty_image_is_a_bare_file_system_that_reads_nothing) {
    // The stream below has a block of its own so that the file is created and closed before the
    // drive opens it.
    const std::string path = scratch_path("empty.img");
    { std::ofstream create(path, std::ios::binary); }
    opened_drive drive({path});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    ASSERT_EQ(drive.disk.partition_count(), 1);
    char sector[512];
    EXPECT_FALSE(drive.disk.partition(0).read(0, sector, 512));
}

TEST(drive_layout, an_extended_chain_that_loops_stops_at_the_repeated_record) {
    const std::string path = scratch_path("loop.img");
    write_boot_record(path, 0, {{0x05, 100, 1000}});
    // Links are relative to the first record (100): 100 -> 150 -> 150 again.
    write_boot_record(path, 100, {{0x83, 10, 20}, {0x05, 50, 100}});
    // This record lies at 150 and its link is 100 + 50 = 150, so it names itself. Following the
    // link again would count its Linux partition twice.
    write_boot_record(path, 150, {{0x83, 10, 20}, {0x05, 50, 100}});
    // One byte at the end stretches the image to 2000 sectors, which puts the records and the
    // partitions they name inside it.
    write_bytes(path, 2000 * 512 - 1, std::string(1, '\0'));
    opened_drive drive({path});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.disk.partition_count(), 2);
}

TEST(drive_layout, an_endless_chain_is_cut_at_a_bound) {
    const std::string path = scratch_path("chain.img");
    // Must stay above max_extended_links, or the chain would end by itself before the bound is
    // reached.
    const std::uint32_t links = 3000;
    write_boot_record(path, 0, {{0x05, 1, links + 10}});
    // Links count from the first extended record, at sector 1. Record k lies at 1 + k and links to
    // 1 + (k + 1), the sector of record k + 1. Its Linux entry has no sectors but still counts as
    // a partition, so the partition count shows how many records were followed.
    for (std::uint32_t k = 0; k < links; ++k) write_boot_record(path, 1 + k, {{0x83, 0, 0}, {0x05, k + 1, 1}});
    opened_drive drive({path});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.disk.partition_count(), max_extended_links);
}

TEST(drive_layout, entries_past_the_end_and_overflowing_counts_open_but_do_not_read) {
    const std::string path = scratch_path("past_end.img");
    // The second entry's start and count add up to 0x1FFFFFFEF, which does not fit in 32 bits. The
    // extended entry adds no partition, as its record can't be read, yet the drive still opens.
    write_boot_record(path, 0, {{0x83, 100, 100}, {0x83, 0xFFFFFFF0u, 0xFFFFFFFFu}, {0x05, 5000, 10}});
    write_bytes(path, 512 * 400 - 1, std::string(1, '\0'));  // 400 sectors; the extended record is beyond
    opened_drive drive({path});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    ASSERT_EQ(drive.disk.partition_count(), 2);
    char buffer[1024];
    partition& inside = drive.disk.partition(0);
    EXPECT_TRUE(inside.read(0, buffer, 512));
    // Sector 99 is the last of the partition's 100, so two sectors from there end at 101. The
    // image itself goes on to sector 400, so it is the partition's own bound that must refuse
    // this.
    EXPECT_FALSE(inside.read(512 * 99, buffer, 1024)) << "ends beyond the partition";
    partition& beyond = drive.disk.partition(1);
    EXPECT_EQ(beyond.size(), std::int64_t{0xFFFFFFFFu} * 512);
    EXPECT_FALSE(beyond.read(0, buffer, 512)) << "starts beyond the image";
}

// A partition, block or inode number does not pass for a drive's.
template <class N>
concept opens_with = requires(physical_disk& disk, N n) {
    disk.open(n);
};
static_assert(opens_with<drive_number>);
// These hold while no plain integer converts to drive_number by itself; an implicit constructor
// there would stop the build here.
static_assert(!opens_with<std::uint32_t> && !opens_with<std::uint8_t> && !opens_with<int>);

TEST(physical_disk, a_missing_drive_fails_with_code_2_and_names_its_path) {
    struct row {
        std::uint8_t n;
        const char* path;
    };
    const row rows[] = {{0, "\\\\.\\PhysicalDrive0"}, {3, "\\\\.\\PhysicalDrive3"}, {12, "\\\\.\\PhysicalDrive12"}};
    for (const row& r : rows) {
        // Widened to int so that the trace shows a number; a uint8_t would print as a character.
        SCOPED_TRACE(int{r.n});
        opened_drive drive({});
        try {
            drive.disk.open(drive_number{r.n});
            FAIL() << "opened a drive that does not exist";
        } catch (const win32::win32_error& error) {
            EXPECT_EQ(error.code(), 2u);
            const std::string expected = std::string("Can't open physical drive '") + r.path + "', because: ";
            // rfind from position 0 can match only at the start, so this compares a prefix and
            // leaves open the reason that follows "because: ".
            EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        }
        // The path stays readable after the failed open.
        EXPECT_EQ(drive.disk.device_path(), r.path);
    }
}

TEST(physical_disk, an_image_that_cannot_be_opened_fails_with_the_system_code) {
    const std::string folder = test_env::tmp_dir() + "/disk-scratch/a-folder";
    std::filesystem::create_directories(folder);
    opened_drive drive({folder});
    try {
        drive.disk.open(drive_number{0});
        FAIL() << "opened a folder as a drive";
    } catch (const win32::win32_error& error) {
        // 5 is the Windows code for access denied, as distinct from 2 for a drive that is not
        // there.
        EXPECT_EQ(error.code(), 5u);
    }
}

TEST(physical_disk, partition_index_outside_the_list_is_invalid) {
    opened_drive drive({disk_fixture("fat_extended_two_linux.img")});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    // The image has two partitions, so the valid indexes are 0 and 1; the count itself is the
    // first one past the end.
    for (int index : {-1, drive.disk.partition_count(), 1000}) {
        SCOPED_TRACE(index);
        try {
            drive.disk.partition(index);
            FAIL();
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Invalid partition");
        }
    }
}

TEST(physical_disk, close_releases_every_handle_and_reopen_starts_afresh) {
    opened_drive drive({disk_fixture("fat_extended_two_linux.img")});
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.api.open_handle_count(), 3u) << "the drive and its two partitions";
    // Opened again without a close in between: the count must stay at 3, not grow to 6, so open
    // has to give up the earlier handles itself.
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.disk.partition_count(), 2);
    EXPECT_EQ(drive.api.open_handle_count(), 3u);
    drive.disk.close();
    EXPECT_EQ(drive.disk.partition_count(), 0);
    EXPECT_EQ(drive.api.open_handle_count(), 0u);
}

TEST(partition_type_names, lookup_takes_the_first_row_or_unknown) {
    struct row {
        std::uint32_t type;
        const char* name;
    };
    // Types wider than a byte, such as 0x1234, are accepted as arguments and give "Unknown", the
    // same as a byte that has no row.
    const row rows[] = {{0x00, "Empty"},        {0x07, "Windows NT NTFS"},
                        {0x81, "Minix v1.4b+"}, {0x83, "Linux native file system (ext2fs/xiafs)"},
                        {0xA5, "FreeBSD"},      {0x0B, "Unknown"},
                        {0xFFFF, "Unknown"},    {0x1234, "Unknown"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_STREQ(partition_type_name_of(r.type), r.name);
    }
}

}  // namespace
