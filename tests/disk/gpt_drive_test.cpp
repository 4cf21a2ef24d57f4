// Drives in both modes: the extended layout of GPT and MBR images, and the
// partitions modern mode makes of it; classic mode on the same disks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "disk/drive_layout_ex.h"
#include "disk/gpt_partition_types.h"
#include "disk/image_device_api.h"
#include "base/last_error.h"
#include "base/little_endian.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "tests/disk/gpt_edit.h"
#include "tests/disk/recording_device.h"
#include "tests/disk/test_images.h"
#include "tests/support/test_env.h"

namespace {

// One image opened as drive 0 in one mode. Members are built in the order they are declared, so
// the recorder wraps a live api and the disk gets a live recorder. They are destroyed in reverse,
// so the disk can still close its handles. Reordering the fields would break both.
struct mode_drive {
    mode_drive(const std::string& image, program_mode mode)
        : api({image}), recorder(api), disk(recorder, mount_nothing, mode) {}
    image_device_api api;
    recording_device recorder;
    physical_disk disk;
};

// What a test compares for one partition. The defaulted equality lets whole vectors be compared
// and lets std::find look a partition up.
struct partition_seen {
    std::uint32_t number;
    std::int64_t size;
    bool operator==(const partition_seen&) const = default;
};

// Number and size of each partition, in index order. The type checks run here too, so every test
// that calls this also requires GPT partitions to show as 0x83 like MBR ones. They do not stop the
// loop, so the list is complete even after a failure.
std::vector<partition_seen> partitions_of(const physical_disk& disk) {
    std::vector<partition_seen> seen;
    for (int i = 0; i < disk.partition_count(); ++i) {
        const partition& p = disk.partition(i);
        EXPECT_EQ(p.type(), 0x83u);
        EXPECT_EQ(p.type_name(), "Linux native file system (ext2fs/xiafs)");
        seen.push_back({p.number(), p.size()});
    }
    return seen;
}

// Reads a full 512 bytes whatever the length, which must not be above 512, and gives the first
// length characters. A failed read gives a text that no marker equals, so the comparison fails
// with a telling message.
std::string text_at(partition& p, std::int64_t offset, std::size_t length) {
    std::vector<char> sector(512, 0);
    if (!p.read(offset, sector.data(), 512)) return "<unreadable>";
    return std::string(sector.data(), length);
}

// The superblock starts 1024 bytes into the partition and its magic is at byte 56 of that, so at
// 1080 overall. A failed read gives 0, which cannot pass for 0xEF53.
std::uint16_t ext2_magic_of(partition& p) {
    std::uint8_t sector[512];
    if (!p.read(1024, sector, 512)) return 0;
    return load_le16(sector + 56);
}

// Asks the device itself, past any physical_disk, and cuts the buffer to the bytes returned. A
// refused request gives an empty vector. The handle is closed before the caller can read
// last_error, so closing must leave the request's error code in place.
std::vector<std::uint8_t> layout_ex_of(image_device_api& api, std::uint32_t size = 65536) {
    const win32::handle_t drive = api.create_file("\\\\.\\PhysicalDrive0", 0);
    std::vector<std::uint8_t> layout(size);
    std::uint32_t returned = 0;
    const bool ok = api.device_io_control(drive, win32::ioctl_disk_get_drive_layout_ex, layout.data(),
                                          static_cast<std::uint32_t>(layout.size()), &returned);
    api.close_handle(drive);
    layout.resize(ok ? returned : 0);
    return layout;
}

// Entry i, counted from 0, in the bytes of layout_ex_of. Nothing is checked against the size here,
// so callers assert the size or the count first.
const std::uint8_t* ex_entry(const std::vector<std::uint8_t>& layout, std::size_t i) {
    return layout.data() + win32::layout_ex_header_size + i * win32::layout_ex_entry_size;
}

TEST(gpt_drive, modern_mode_makes_linux_data_and_ext2_basic_data_entries_linux_partitions) {
    mode_drive drive(disk_fixture("gpt_mixed.img"), program_mode::modern);
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    // Not 1 (EFI system), 4 (basic data without ext2) or 5 (swap).
    const std::vector<partition_seen> expected = {{2, 8192 * 512}, {3, 8192 * 512}, {6, 8192 * 512}};
    // Sizes are in bytes, 8192 sectors of 512. The numbers are those of the table, so leaving out
    // 1, 4 and 5 does not renumber the rest.
    EXPECT_EQ(partitions_of(drive.disk), expected);
    ASSERT_EQ(drive.disk.partition_count(), 3);

    // Index and number differ: index 0 is the first partition made, which carries number 2, and
    // both its names are built from the number.
    partition& linux_data = drive.disk.partition(0);
    EXPECT_EQ(linux_data.name(), "Harddisk0_Partition2");
    EXPECT_EQ(linux_data.location(), "\\Device\\Harddisk0\\Partition2");
    EXPECT_EQ(text_at(linux_data, 512, 15), "gpt-partition-2");
    EXPECT_EQ(ext2_magic_of(drive.disk.partition(1)), 0xEF53) << "the basic data partition is the ext2 one";
    EXPECT_EQ(text_at(drive.disk.partition(2), 512, 15), "gpt-partition-6");
    // Counted on the api below the recorder, after opening and reading. A handle kept from
    // examining an entry that was turned down would raise the count above four.
    EXPECT_EQ(drive.api.open_handle_count(), 4u) << "the drive and its three partitions";
}

// The fixture's list: each partition's number, 1 for a Linux one, its type's name.
struct typed_partition {
    std::uint32_t number;
    bool linux_partition;
    std::string type_name;
};

// Each line holds the number, the 0 or 1, and then the name up to the end of the line, since names
// contain spaces. std::ws drops the blank before the name. A list that cannot be opened gives no
// rows, so callers must not pass on an empty result.
std::vector<typed_partition> typed_partitions() {
    std::ifstream list(disk_fixture("gpt_linux_types.txt"));
    std::vector<typed_partition> rows;
    typed_partition row;
    int linux_partition = 0;
    while (list >> row.number >> linux_partition && std::getline(list >> std::ws, row.type_name)) {
        row.linux_partition = linux_partition == 1;
        rows.push_back(row);
    }
    return rows;
}

TEST(gpt_drive, modern_mode_takes_every_linux_data_type_and_no_container_type) {
    const std::vector<typed_partition> rows = typed_partitions();
    // Without this a missing or shortened list would leave little or nothing to compare, and the
    // loops below would pass without testing anything.
    ASSERT_GT(rows.size(), 40u);
    mode_drive drive(disk_fixture("gpt_linux_types.img"), program_mode::modern);
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    std::vector<partition_seen> expected;
    // The rows are taken in file order and compared with the partitions in index order, so the
    // list has to follow the partition numbers.
    for (const typed_partition& row : rows)
        if (row.linux_partition) expected.push_back({row.number, 2048 * 512});
    const std::vector<partition_seen> seen = partitions_of(drive.disk);
    EXPECT_EQ(seen, expected);
    // The same check again row by row, so that a failure names the type that was wrongly taken or
    // left out, which the comparison of whole vectors does not.
    for (const typed_partition& row : rows) {
        const bool made = std::find(seen.begin(), seen.end(), partition_seen{row.number, 2048 * 512}) != seen.end();
        EXPECT_EQ(made, row.linux_partition) << row.number << " " << row.type_name;
    }

    // The same image in classic mode: none of the Linux types above may lead to a partition there.
    mode_drive classic(disk_fixture("gpt_linux_types.img"), program_mode::classic);
    ASSERT_TRUE(classic.disk.open(drive_number{0}));
    EXPECT_EQ(classic.disk.partition_count(), 0);
}

// Every data type sfdisk names is one of ours, by the same name.
TEST(gpt_drive, the_type_table_names_the_types_as_sfdisk_does) {
    // The names in the order of our own table. Their count also tells how many of the fixture's
    // first partitions are compared below.
    std::vector<std::string> linux_data_names;
    for (const gpt_partition_type& type : gpt_partition_types())
        if (type.use == gpt_type_use::linux_data) linux_data_names.push_back(type.name);
    // The fixture's first partitions stand for our Linux data types in table order. Rows numbered
    // beyond that count are left out, even when they are Linux partitions, so adding a type to the
    // table means adding its partition to the fixture at the same place.
    std::vector<std::string> listed;
    for (const typed_partition& row : typed_partitions())
        if (row.linux_partition && row.number <= linux_data_names.size()) listed.push_back(row.type_name);
    EXPECT_EQ(listed, linux_data_names);
    // Addresses are compared, not contents: for a GUID listed twice, a lookup gives one address,
    // and the other entry fails. The loop variable must stay a reference, because a copy would
    // have an address of its own.
    for (const gpt_partition_type& type : gpt_partition_types())
        EXPECT_EQ(find_gpt_type(type.guid), &type) << type.name << " is listed twice";
}

TEST(gpt_drive, numbers_follow_the_entry_array_and_skip_empty_slots) {
    mode_drive drive(disk_fixture("gpt_gaps.img"), program_mode::modern);
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    // All three have the same size, so this list alone would not show partitions taken in the
    // order of their sectors. Number 2 starts at sector 10240, behind number 3 at 6144, which is
    // why the magic is checked as well.
    const std::vector<partition_seen> expected = {{1, 2048 * 512}, {2, 2048 * 512}, {3, 2048 * 512}};
    EXPECT_EQ(partitions_of(drive.disk), expected);
    // Number 2 is the array's third slot, the basic data one at sector 10240.
    EXPECT_EQ(ext2_magic_of(drive.disk.partition(1)), 0xEF53);
}

TEST(gpt_drive, classic_mode_sees_only_the_protective_entry_and_makes_nothing) {
    mode_drive drive(disk_fixture("gpt_mixed.img"), program_mode::classic);
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.disk.partition_count(), 0);

    const win32::handle_t handle = drive.api.create_file("\\\\.\\PhysicalDrive0", 0);
    // Room for 101 entries of 32 bytes after the 8 bytes before them: 8 + 101 * 32 = 3240.
    std::vector<std::uint8_t> layout(3240);
    std::uint32_t returned = 0;
    ASSERT_TRUE(drive.api.device_io_control(handle, win32::ioctl_disk_get_drive_layout, layout.data(),
                                            static_cast<std::uint32_t>(layout.size()), &returned));
    drive.api.close_handle(handle);
    // The old layout gives all four slots of the boot record, used or not. The count is asserted
    // first because the loop below reads four entries.
    ASSERT_EQ(load_le32(layout.data()), 4u);
    // The protective entry, then three empty slots. The type byte of slot i is found from 8 + 32 *
    // i, so slot 2 begins at byte 72.
    const std::uint8_t types[] = {0xEE, 0, 0, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(layout[8 + 32 * i + win32::layout_entry_type], types[i]) << i;
}

TEST(gpt_drive, the_extended_layout_lists_every_used_entry_with_its_type) {
    image_device_api api({disk_fixture("gpt_mixed.img")});
    const std::vector<std::uint8_t> layout = layout_ex_of(api);
    // The returned length covers the six used entries and nothing for the table's 122 empty slots,
    // although the maximum count checked below is 128.
    ASSERT_EQ(layout.size(), win32::layout_ex_header_size + 6 * win32::layout_ex_entry_size);
    EXPECT_EQ(load_le32(layout.data() + win32::layout_ex_style), win32::partition_style_gpt);
    EXPECT_EQ(load_le32(layout.data() + win32::layout_ex_count), 6u);
    gpt_guid disk_id;
    std::memcpy(disk_id.data(), layout.data() + win32::layout_ex_gpt_disk_id, 16);
    EXPECT_EQ(guid_text(disk_id), "6F1E0A8C-3B5D-4E2F-9A71-2C4B8D6E0F13");
    // The layout gives bytes where the table gives sectors: the first usable sector 2048 becomes
    // 1048576.
    EXPECT_EQ(load_le64(layout.data() + win32::layout_ex_gpt_usable_offset), 2048u * 512);
    EXPECT_EQ(load_le32(layout.data() + win32::layout_ex_gpt_max_count), 128u);

    const char* types[] = {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "0FC63DAF-8483-4772-8E79-3D69D8477DE4",
                           "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7",
                           "0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "0FC63DAF-8483-4772-8E79-3D69D8477DE4"};
    // In sectors, and multiplied by 512 below. Each partition starts where the one before it ends,
    // as 2048 + 4096 = 6144, so an end that is one sector off shows up in the length.
    const std::uint64_t starts[] = {2048, 6144, 14336, 22528, 30720, 34816};
    const std::uint64_t sizes[] = {4096, 8192, 8192, 8192, 4096, 8192};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* e = ex_entry(layout, i);
        EXPECT_EQ(load_le32(e + win32::layout_ex_entry_style), win32::partition_style_gpt);
        EXPECT_EQ(load_le32(e + win32::layout_ex_entry_number), i + 1);
        EXPECT_EQ(load_le64(e + win32::layout_ex_entry_starting_offset), starts[i] * 512);
        EXPECT_EQ(load_le64(e + win32::layout_ex_entry_length), sizes[i] * 512);
        gpt_guid type;
        std::memcpy(type.data(), e + win32::layout_ex_gpt_type, 16);
        EXPECT_EQ(guid_text(type), types[i]);
    }
    // Entry 1 is the partition named "root"; its first 16-bit unit shows that the name lies at the
    // expected offset.
    EXPECT_EQ(load_le16(ex_entry(layout, 1) + win32::layout_ex_gpt_name), 'r');

    // Room for five of the six entries. The request has to fail as a whole with the error that
    // tells a caller to come back with a larger buffer, not succeed with a shortened list.
    std::vector<std::uint8_t> small(win32::layout_ex_header_size + 5 * win32::layout_ex_entry_size);
    const win32::handle_t drive = api.create_file("\\\\.\\PhysicalDrive0", 0);
    std::uint32_t returned = 0;
    EXPECT_FALSE(api.device_io_control(drive, win32::ioctl_disk_get_drive_layout_ex, small.data(),
                                       static_cast<std::uint32_t>(small.size()), &returned));
    EXPECT_EQ(win32::last_error(), win32::error_insufficient_buffer);
    api.close_handle(drive);
}

// Modern mode asks for the extended layout; of an MBR disk it lists the same
// tables, so the same partitions come of it.
TEST(gpt_drive, mbr_disks_read_alike_in_both_modes) {
    for (const char* image :
         {"fat_extended_two_linux.img", "no_linux.img", "linux_is_number_5.img", "thirty_logical.img"}) {
        SCOPED_TRACE(image);
        mode_drive classic(disk_fixture(image), program_mode::classic);
        mode_drive modern(disk_fixture(image), program_mode::modern);
        ASSERT_TRUE(classic.disk.open(drive_number{0}));
        ASSERT_TRUE(modern.disk.open(drive_number{0}));
        // Opening in both modes must give the same numbers and sizes in the same order. An image
        // without Linux partitions passes with two empty lists, so the layout itself is compared
        // next.
        EXPECT_EQ(partitions_of(modern.disk), partitions_of(classic.disk));

        const std::vector<std::uint8_t> ex = layout_ex_of(modern.api);
        ASSERT_FALSE(ex.empty());
        EXPECT_EQ(load_le32(ex.data() + win32::layout_ex_style), win32::partition_style_mbr);
        // The tables are decoded again straight from the file, which gives the type, number and
        // start to expect for each entry without going through the device.
        auto file = host_file::open_read(disk_fixture(image));
        const std::vector<layout_entry> tables = read_image_layout(*file);
        ASSERT_EQ(load_le32(ex.data() + win32::layout_ex_count), tables.size());
        for (std::size_t i = 0; i < tables.size(); ++i) {
            SCOPED_TRACE(i);
            const std::uint8_t* e = ex_entry(ex, i);
            EXPECT_EQ(e[win32::layout_ex_mbr_type], tables[i].type);
            EXPECT_EQ(load_le32(e + win32::layout_ex_entry_number), tables[i].number);
            EXPECT_EQ(static_cast<std::int64_t>(load_le64(e + win32::layout_ex_entry_starting_offset)),
                      tables[i].starting_offset);
        }
    }
}

TEST(gpt_drive, a_layout_larger_than_128_entries_takes_the_second_request) {
    mode_drive drive(disk_fixture("gpt_many.img"), program_mode::modern);
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    // The request for the layout is made once with a buffer that turns out too small and once more
    // with a larger one. More than two would mean that the second size was still wrong.
    EXPECT_EQ(drive.recorder.layout_requests, 2);
    ASSERT_EQ(drive.disk.partition_count(), 130);
    // The last index, 129, must carry number 130: no entry was lost or repeated when the layout
    // was fetched again.
    EXPECT_EQ(drive.disk.partition(129).number(), 130u);
}

TEST(gpt_drive, a_damaged_primary_table_is_read_from_the_backup) {
    const std::string path = scratch_copy(disk_fixture("gpt_small.img"), "drive_primary.img");
    edit_gpt_header(
        path, 1, [](sector_bytes& h) { h[0] = 'X'; }, crc_repair::none);
    mode_drive drive(path, program_mode::modern);
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    // Number 2 is an EFI system partition and is left out; that 3 keeps its number shows that the
    // backup's entries are counted like the primary's.
    const std::vector<partition_seen> expected = {{1, 100 * 512}, {3, 100 * 512}};
    EXPECT_EQ(partitions_of(drive.disk), expected);
}

TEST(gpt_drive, with_both_tables_damaged_the_drive_stays_without_partitions) {
    const std::string path = scratch_copy(disk_fixture("gpt_small.img"), "drive_both.img");
    // Sector 1 holds the primary header and 2047, the last of the image's 2048 sectors, the
    // backup.
    edit_gpt_header(
        path, 1, [](sector_bytes& h) { h[0] = 'X'; }, crc_repair::none);
    edit_gpt_header(
        path, 2047, [](sector_bytes& h) { h[0] = 'X'; }, crc_repair::none);
    image_device_api api({path});
    EXPECT_TRUE(layout_ex_of(api).empty());
    EXPECT_EQ(win32::last_error(), win32::error_disk_corrupt);

    mode_drive drive(path, program_mode::modern);
    // Opening still succeeds: a drive with an unusable table is a drive without partitions, not a
    // failed one.
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.disk.partition_count(), 0);
    // Only a buffer that is too small is worth a second try; a corrupt table would be refused at
    // any size.
    EXPECT_EQ(drive.recorder.layout_requests, 1) << "a refused table is not asked for again";
}

TEST(gpt_drive, a_basic_data_entry_read_short_of_its_magic_is_not_linux) {
    mode_drive drive(disk_fixture("gpt_mixed.img"), program_mode::modern);
    // A read of 4096 bytes shortened by 3016 ends after byte 1079, just before the magic's two
    // bytes at 1080 and 1081. This must be set before open, which is when the basic data entries
    // are examined.
    drive.recorder.short_by = 4096 - 1080;
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    // Number 3 needs its magic and drops out. Numbers 2 and 6 are Linux by their type alone, so
    // the short read does not touch them.
    const std::vector<partition_seen> expected = {{2, 8192 * 512}, {6, 8192 * 512}};
    EXPECT_EQ(partitions_of(drive.disk), expected);
}

// Serves both geometry requests, because the extended answer begins with the plain one and the
// sector size lies at the same offset. The device must return exactly size bytes; anything else
// gives 0, which no row expects.
std::uint32_t bytes_per_sector_of(image_device_api& api, std::uint32_t code, std::uint32_t size) {
    const win32::handle_t drive = api.create_file("\\\\.\\PhysicalDrive0", 0);
    std::vector<std::uint8_t> geometry(size);
    std::uint32_t returned = 0;
    const bool ok = api.device_io_control(drive, code, geometry.data(), size, &returned);
    api.close_handle(drive);
    return ok && returned == size ? load_le32(geometry.data() + win32::disk_geometry_bytes_per_sector) : 0;
}

// The geometry a drive gives is what its partitions are read in; an image's is
// that of its table.
TEST(gpt_drive, both_geometry_answers_give_the_sector_size_the_table_was_written_in) {
    struct row {
        const char* image;
        std::uint32_t sector_size;
    };
    // One GPT image of each sector size, and an MBR image, which has no GUID table to tell its
    // size and must answer 512.
    for (const row& r : {row{"gpt_4k.img", 4096}, row{"gpt_mixed.img", 512}, row{"fat_extended_two_linux.img", 512}}) {
        SCOPED_TRACE(r.image);
        image_device_api api({disk_fixture(r.image)});
        EXPECT_EQ(bytes_per_sector_of(api, win32::ioctl_disk_get_drive_geometry, win32::disk_geometry_size),
                  r.sector_size);
        EXPECT_EQ(bytes_per_sector_of(api, win32::ioctl_disk_get_drive_geometry_ex, win32::disk_geometry_ex_size),
                  r.sector_size);
    }
}

TEST(gpt_drive, a_disk_of_4096_byte_sectors_is_read_in_them_in_modern_mode) {
    auto file = host_file::open_read(disk_fixture("gpt_4k.img"));
    // The header is in sector 1, which here is byte 4096. Taken as 512-byte sectors, the image has
    // no header at byte 512, so the table is found only when the reader is left to work out the
    // size.
    EXPECT_FALSE(read_gpt_layout(*file, 512).found);
    const gpt_layout table = read_gpt_layout(*file);
    ASSERT_TRUE(table.found);
    EXPECT_EQ(table.sector_size, 4096u);
    // Working out the sector size must not leave faults behind on a sound table.
    EXPECT_TRUE(table.faults.empty());

    mode_drive drive(disk_fixture("gpt_4k.img"), program_mode::modern);
    ASSERT_TRUE(drive.disk.open(drive_number{0}));
    EXPECT_EQ(drive.disk.sector_size(), 4096u);
    const std::vector<partition_seen> expected = {{1, 1024 * 4096}, {2, 1024 * 4096}};
    // Asserted, since the loop below takes partitions 0 and 1 without looking at the count. Sizes
    // are 1024 sectors of 4096 bytes, 4 MiB each.
    ASSERT_EQ(partitions_of(drive.disk), expected);
    for (int i = 0; i < 2; ++i) {
        partition& p = drive.disk.partition(i);
        EXPECT_EQ(p.sector_size(), 4096u);
        // Reads smaller than a sector, as the superblock's is.
        const std::string marker = "4k-partition-at-" + std::to_string(i == 0 ? 256 : 1280);
        // The marker names the partition's first sector, 256 or 1280, so an offset worked out with
        // 512-byte sectors would miss it. Byte 512 lies inside the first 4096-byte sector, so the
        // read also starts off a sector boundary.
        EXPECT_EQ(text_at(p, 512, marker.size()), marker);
        EXPECT_EQ(ext2_magic_of(p), 0xEF53);
    }

    mode_drive classic(disk_fixture("gpt_4k.img"), program_mode::classic);
    ASSERT_TRUE(classic.disk.open(drive_number{0}));
    // Classic mode keeps to 512 bytes whatever the table was written in, and finds no Linux
    // partition.
    EXPECT_EQ(classic.disk.sector_size(), 512u);
    EXPECT_EQ(classic.disk.partition_count(), 0);
}

}  // namespace
