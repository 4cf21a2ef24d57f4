// A partition as a bounded device: its texts, its bounds, its cache.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "base/win32_error.h"
#include "tests/disk/recording_device.h"
#include "tests/disk/test_images.h"
#include "tests/support/test_env.h"

namespace {

// Bytes that come from memory, as a logical volume's or a journal layer's come
// from elsewhere than the partition's device; every request is kept.
class memory_bytes final : public partition_bytes {
public:
    // The request list belongs to the test and must outlive this object; the object itself is
    // handed over to the partition, so the test could not ask it afterwards.
    explicit memory_bytes(std::vector<std::uint8_t> bytes, std::vector<std::int64_t>* requests)
        : bytes_(std::move(bytes)), requests_(requests) {}
    // Copies without looking at the bounds: it relies on the partition to refuse a read outside
    // them before it gets here.
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        requests_->push_back(offset);
        std::memcpy(buffer, bytes_.data() + offset, length);
        return true;
    }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    // Differs from the usual 512, so a partition that reported a fixed sector size would be
    // noticed.
    std::uint32_t sector_size() const override { return 4096; }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::int64_t>* requests_;
};

// A layer that holds one block of its own and passes every other read down.
class one_block_layer final : public partition_bytes {
public:
    // Takes over the bytes beneath it, so the whole stack is freed with its top layer.
    one_block_layer(std::unique_ptr<partition_bytes> under, std::int64_t offset, std::vector<std::uint8_t> block)
        : under_(std::move(under)), offset_(offset), block_(std::move(block)) {}
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        // Compares only the start of the read, so callers must read block by block: a longer read
        // that starts earlier would pass the layer by, and one starting here may not be longer
        // than the block.
        if (offset != offset_) return under_->read(offset, buffer, length);
        std::memcpy(buffer, block_.data(), length);
        return true;
    }
    std::int64_t size() const override { return under_->size(); }
    std::uint32_t sector_size() const override { return under_->sector_size(); }

private:
    std::unique_ptr<partition_bytes> under_;
    std::int64_t offset_;
    std::vector<std::uint8_t> block_;
};

// Each byte holds the number of its kilobyte, so with 1 KiB blocks the first byte read tells which
// block came back. Numbers repeat from 256 kilobytes on.
std::vector<std::uint8_t> numbered_kilobytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count * 1024);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i / 1024);
    return bytes;
}

// The order of the members matters: the recorder wraps the api and must be built after it, and the
// opened disks come last so that they are destroyed first, while both still exist.
struct drives {
    explicit drives(std::vector<std::string> images, file_system_factory mount = mount_nothing)
        : api(std::move(images)), recorder(api), mount_(mount) {}
    physical_disk& open(std::uint8_t n) {
        // Held by pointer, so the reference returned stays valid when a later open makes the
        // vector grow.
        opened.push_back(std::make_unique<physical_disk>(recorder, mount_, program_mode::classic));
        // The disk is stored before it is opened. If open throws, it stays in the list and keeps
        // its drive handle.
        opened.back()->open(drive_number{n});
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
    // The argument 0 is a position in the drive's list, while the 5 in the names below is the
    // partition's number in the table.
    partition& p = d.open(1).partition(0);
    EXPECT_EQ(p.name(), "Harddisk1_Partition5");
    EXPECT_EQ(p.location(), "\\Device\\Harddisk1\\Partition5");
    EXPECT_EQ(p.type_name(), "Linux native file system (ext2fs/xiafs)");
}

TEST(partition, reads_are_bounded_by_the_partition) {
    drives d({disk_fixture("fat_extended_two_linux.img")});
    partition& p = d.open(0).partition(0);
    char buffer[1024];
    struct row {
        const char* description;
        std::int64_t offset;
        std::uint32_t length;
        bool ok;
    };
    // The read that starts in the last sector but ends past it must be refused as a whole, not
    // shortened.
    const row rows[] = {
        {"first sector", 0, 512, true},
        {"last sector", p.size() - 512, 512, true},
        {"ending past the end", p.size() - 512, 1024, false},
        {"at the end", p.size(), 512, false},
        {"negative offset", -512, 512, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.description);
        // Opening the drive has already caused reads, so only the difference counts.
        const int reads_before = d.recorder.reads;
        EXPECT_EQ(p.read(r.offset, buffer, r.length), r.ok);
        EXPECT_EQ(d.recorder.reads - reads_before, r.ok ? 1 : 0) << "a refused read touches no device";
    }
}

TEST(partition, reads_at_their_true_offsets_beyond_4_gib) {
    drives d({disk_fixture("beyond_4g.img"), disk_fixture("big_partition.img")});
    char buffer[512] = {};
    partition& far = d.open(0).partition(0);
    // The offset counts from the start of the partition; the partition adds its own start, which
    // lies beyond 4 GiB.
    ASSERT_TRUE(far.read(512, buffer, 512));
    EXPECT_EQ(std::string(buffer, 22), "far-partition-sector-1");

    partition& big = d.open(1).partition(0);
    ASSERT_GT(big.size(), std::int64_t{5} << 30);
    // 4 GiB plus 1 MiB: cut to 32 bits, the offset would become 1 MiB and other bytes would come
    // back. The 64-bit constant keeps the shift from overflowing an int.
    ASSERT_TRUE(big.read((std::int64_t{4} << 30) + (1 << 20), buffer, 512));
    EXPECT_EQ(std::string(buffer, 12), "beyond-4-gib");
}

TEST(partition, every_drive_defines_uses_and_removes_the_same_temporary_name) {
    const std::string one = scratch_path("one.img"), two = scratch_path("two.img");
    for (const std::string& path : {one, two}) {
        // One Linux partition, from sector 8 and 8 sectors long, the same on both drives, so only
        // the text in its first sector tells them apart.
        write_boot_record(path, 0, {{0x83, 8, 8}});
        write_bytes(path, 8 * 512, path == one ? "drive zero" : "drive one!");
        // A single byte at offset 8191 extends the file to the end of the partition, sector 15.
        write_bytes(path, 16 * 512 - 1, std::string(1, '\0'));
    }
    drives d({one, two});
    partition& first = d.open(0).partition(0);
    partition& second = d.open(1).partition(0);

    std::vector<std::string> names;
    for (const std::string& line : d.recorder.log)
        if (line.find("PARTITION_READ") != std::string::npos) names.push_back(line);
    // Both drives have a partition 1 and so use the same temporary name. It has to be removed
    // before the next drive defines it, or the second open could reach the first drive.
    const std::vector<std::string> expected = {"define PARTITION_READ_1 \\Device\\Harddisk0\\Partition1",
                                               "open \\\\.\\PARTITION_READ_1",
                                               "remove PARTITION_READ_1 \\Device\\Harddisk0\\Partition1",
                                               "define PARTITION_READ_1 \\Device\\Harddisk1\\Partition1",
                                               "open \\\\.\\PARTITION_READ_1",
                                               "remove PARTITION_READ_1 \\Device\\Harddisk1\\Partition1"};
    EXPECT_EQ(names, expected);

    char a[512], b[512];
    // Read after both names are gone: the open handle alone keeps each partition tied to its own
    // drive.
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
    // Taken after opening, so the reads of the partition table don't count.
    const int start = d.recorder.reads;
    ASSERT_TRUE(p.read_blocks(block_number{4}, buffer, 1024, block_caching::on));
    ASSERT_TRUE(p.read_blocks(block_number{4}, buffer, 1024, block_caching::on));
    EXPECT_EQ(d.recorder.reads - start, 1);
    EXPECT_TRUE(p.cache()->contains(block_number{4}));

    ASSERT_TRUE(p.read_blocks(block_number{8}, buffer, 1024, block_caching::off));
    ASSERT_TRUE(p.read_blocks(block_number{8}, buffer, 1024, block_caching::off));
    // One read for the cached pair and two for the uncached pair make 3.
    EXPECT_EQ(d.recorder.reads - start, 3) << "uncached reads always go to the device";
    EXPECT_FALSE(p.cache()->contains(block_number{8}));
    // Only block 4 is in the index; the uncached reads left nothing behind.
    EXPECT_EQ(p.cache()->index_size(), 1u);
}

TEST(partition, a_failed_fill_is_not_served_from_the_cache_later) {
    drives d({disk_fixture("fat_extended_two_linux.img")}, mount_with_1k_blocks);
    partition& p = d.open(0).partition(0);
    char buffer[1024];
    // Set only after the drive is open, as reading the partition table needs working reads.
    d.recorder.fail_reads = true;
    EXPECT_FALSE(p.read_blocks(block_number{2}, buffer, 1024, block_caching::on));
    // The slot was chosen before the read failed, so its index entry must be gone, or the next
    // call would serve bytes that were never read.
    EXPECT_FALSE(p.cache()->contains(block_number{2}));
    d.recorder.fail_reads = false;
    const int start = d.recorder.reads;
    EXPECT_TRUE(p.read_blocks(block_number{2}, buffer, 1024, block_caching::on));
    EXPECT_EQ(d.recorder.reads - start, 1) << "the block is read again, not taken from the failed slot";
}

// A device may end a read early and still report success; what it did not
// fill must read as zeros, not as whatever the buffer held.
TEST(partition, a_short_successful_read_leaves_zeros_after_the_bytes_read) {
    const std::string path = scratch_path("short.img");
    write_boot_record(path, 0, {{0x83, 8, 8}});
    // Fills the first four sectors, blocks 0 and 1 of 1 KiB, so block 1 consists of x throughout
    // and a zero can only come from the short read.
    write_bytes(path, 8 * 512, std::string(4 * 512, 'x'));
    struct row {
        const char* description;
        block_caching caching;
    };
    for (const row& r :
         {row{"straight from the device", block_caching::off}, row{"through the cache", block_caching::on}}) {
        SCOPED_TRACE(r.description);
        // Opened anew for each row, so the second one starts with an empty cache.
        drives d({path}, mount_with_1k_blocks);
        partition& p = d.open(0).partition(0);
        // The device now delivers 300 bytes less than asked: 724 of the 1024.
        d.recorder.short_by = 300;
        // Filled with a value that is neither x nor zero, so bytes left untouched would show.
        std::vector<char> buffer(1024, '\xAB');
        ASSERT_TRUE(p.read_blocks(block_number{1}, buffer.data(), 1024, r.caching));
        EXPECT_EQ(std::string(buffer.data(), 724), std::string(724, 'x'));
        EXPECT_EQ(std::string(buffer.data() + 724, 300), std::string(300, '\0'));
        if (r.caching == block_caching::off) continue;
        // The device is whole again, so a fresh read would bring 1024 times x. Zeros in the second
        // buffer prove that it came from the slot.
        d.recorder.short_by = 0;
        std::vector<char> again(1024, '\xAB');
        ASSERT_TRUE(p.read_blocks(block_number{1}, again.data(), 1024, block_caching::on));
        EXPECT_EQ(again, std::vector<char>(buffer.begin(), buffer.end())) << "the slot keeps the zeros";
    }
}

TEST(partition, cache_slots_follow_the_block_size) {
    struct row {
        std::uint32_t block_size;
        std::uint32_t slots;
    };
    // In each row, block size times slots is 1 MiB, for example 4096 * 256, so larger blocks don't
    // make the cache larger.
    for (const row& r : {row{1024, 1024}, row{2048, 512}, row{4096, 256}, row{65536, 16}}) {
        SCOPED_TRACE(r.block_size);
        drives d({disk_fixture("fat_extended_two_linux.img")});
        partition& p = d.open(0).partition(0);
        // No file system is mounted here; setting the block size is what creates the cache.
        p.set_block_size(r.block_size);
        ASSERT_NE(p.cache(), nullptr);
        EXPECT_EQ(p.cache()->slot_count(), r.slots);
    }
}

TEST(partition, one_made_from_other_bytes_mounts_reads_and_caches_as_a_drive_s_does) {
    std::vector<std::int64_t> requests;
    // Type byte, number, drive, type name and location, as they come from the layout; the
    // partition's name is built from drive and number.
    partition_labels labels{0x83, 7, drive_number{3}, "Linux native file system (ext2fs/xiafs)", "vg0/lv0", ""};
    partition* seen_by_mount = nullptr;
    const file_system_factory mount = [&](partition& owner) {
        seen_by_mount = &owner;
        return mount_with_1k_blocks(owner);
    };
    partition p(labels, std::make_unique<memory_bytes>(numbered_kilobytes(64), &requests), mount);
    // The mount must see the final object and not a temporary, since a file system keeps a
    // reference to its owner.
    EXPECT_EQ(seen_by_mount, &p);
    EXPECT_EQ(p.fs()->owner().name(), "Harddisk3_Partition7");
    EXPECT_EQ(p.location(), "vg0/lv0");
    EXPECT_EQ(p.drive(), drive_number{3});
    EXPECT_EQ(p.size(), 64 * 1024);
    EXPECT_EQ(p.sector_size(), 4096u);

    std::uint8_t buffer[2048];
    // Starts inside but would end at 65 KiB, and the partition has 64.
    EXPECT_FALSE(p.read(63 * 1024, buffer, 2048));
    EXPECT_FALSE(p.read(-1024, buffer, 1024));
    // Also shows that building and mounting the partition read nothing.
    EXPECT_TRUE(requests.empty()) << "the partition keeps reads inside its bounds";

    ASSERT_TRUE(p.read_blocks(block_number{5}, buffer, 2048, block_caching::on));
    ASSERT_TRUE(p.read_blocks(block_number{5}, buffer, 2048, block_caching::on));
    // The 2048 bytes cover blocks 5 and 6, each fetched by a request of its own. The second call
    // finds both in the cache and adds none.
    EXPECT_EQ(requests, (std::vector<std::int64_t>{5 * 1024, 6 * 1024}));
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[1024], 6);
}

TEST(partition, a_layer_under_the_cache_replaces_its_blocks_and_passes_the_rest_down) {
    std::vector<std::int64_t> requests;
    partition p({0x83, 1, drive_number{0}, "", "", ""},
                std::make_unique<memory_bytes>(numbered_kilobytes(16), &requests), mount_with_1k_blocks);
    std::uint8_t block[1024];
    // Puts block 2 into the cache before the layer exists; without this step the test could not
    // show that the old copy is dropped.
    ASSERT_TRUE(p.read_blocks(block_number{2}, block, 1024, block_caching::on));
    ASSERT_EQ(block[0], 2);

    // The partition gives its present bytes away and takes back what the function returns, so the
    // function has to keep what it was given.
    p.layer_bytes([](std::unique_ptr<partition_bytes> under) {
        return std::make_unique<one_block_layer>(std::move(under), 2048, std::vector<std::uint8_t>(1024, 0xEE));
    });
    EXPECT_EQ(p.size(), 16 * 1024);
    ASSERT_TRUE(p.read_blocks(block_number{2}, block, 1024, block_caching::on));
    EXPECT_EQ(block[0], 0xEE) << "the block cached from below the layer is not served";
    ASSERT_TRUE(p.read_blocks(block_number{3}, block, 1024, block_caching::on));
    EXPECT_EQ(block[0], 3);
    // One request from before the layer and one for block 3. The layer answered block 2 itself, so
    // 2048 appears only once.
    EXPECT_EQ(requests, (std::vector<std::int64_t>{2048, 3072}));
}

// A hybrid boot record may list a Linux partition the GUID table does not hold:
// the system has no device for it.
TEST(partition, a_partition_without_a_device_cannot_be_opened_and_leaves_no_name_behind) {
    const std::string path = scratch_path("hybrid.img");
    // The boot record is changed in a copy, as the fixture serves other tests. copy_file throws if
    // the target already exists.
    std::filesystem::copy_file(disk_fixture("gpt_gaps.img"), path);
    // The Linux entry stands in the fourth slot and therefore gets number 4.
    write_boot_record(path, 0, {{0xEE, 1, 2047}, {0x06, 2048, 2048}, {0x06, 6144, 2048}, {0x83, 10240, 2048}});
    drives d({path});
    try {
        d.open(0);
        FAIL() << "opened partition 4, which the GUID table does not hold";
    } catch (const win32::win32_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Can't open partition, because: ", 0), 0u) << error.what();
        // Error 2 is ERROR_FILE_NOT_FOUND, the cause reported by the system.
        EXPECT_EQ(error.code(), 2u);
    }
    const std::vector<std::string> expected = {"define PARTITION_READ_4 \\Device\\Harddisk0\\Partition4",
                                               "open \\\\.\\PARTITION_READ_4",
                                               "remove PARTITION_READ_4 \\Device\\Harddisk0\\Partition4"};
    // The last three log lines: the temporary name must be removed even though the open between
    // failed.
    EXPECT_EQ(std::vector<std::string>(d.recorder.log.end() - 3, d.recorder.log.end()), expected);
    EXPECT_EQ(d.api.open_handle_count(), 1u) << "only the drive's own handle";
}

// The type a partition shows: its layout's type with the kind its mount
// reports, as a GPT or LVM partition shows it; an MBR one keeps its type name.
class named_file_system final : public file_system {
public:
    named_file_system(partition& owner, std::string kind) : file_system(owner), kind_(std::move(kind)) {}
    // An empty text stands for a mount that names no kind.
    std::string kind_name() const override { return kind_; }

private:
    std::string kind_;
};

TEST(partition, shows_its_layout_type_with_the_kind_its_mount_reports) {
    struct row {
        const char* layout_type;
        const char* kind;  // null: nothing mounted
        const char* shown;
    };
    // An empty kind and a missing mount both leave the layout's type alone, without a stray comma.
    // With an empty layout type the type name is shown and the kind left out.
    for (const row& r :
         {row{"Linux home", "XFS", "Linux home, XFS"}, row{"LVM logical volume", "ext4", "LVM logical volume, ext4"},
          row{"Linux filesystem", "", "Linux filesystem"}, row{"Linux filesystem", nullptr, "Linux filesystem"},
          row{"", "ext4", "Linux native file system (ext2fs/xiafs)"}}) {
        SCOPED_TRACE(r.shown);
        partition_labels labels{0x83, 1,  drive_number{0}, "Linux native file system (ext2fs/xiafs)",
                                "x",  "", r.layout_type};
        // The return type is spelled out because the two returns, a null pointer and a pointer to
        // the derived class, have different types.
        const file_system_factory mount = [&](partition& owner) -> std::unique_ptr<file_system> {
            if (!r.kind) return nullptr;
            return std::make_unique<named_file_system>(owner, r.kind);
        };
        std::vector<std::int64_t> requests;
        partition p(labels, std::make_unique<memory_bytes>(numbered_kilobytes(4), &requests), mount);
        EXPECT_EQ(p.shown_type(), r.shown);
        EXPECT_EQ(p.type_name(), "Linux native file system (ext2fs/xiafs)");
    }
}

}  // namespace
