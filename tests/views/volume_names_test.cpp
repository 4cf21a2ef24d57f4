// Modern mode's names of volumes and the count of a folder's content, on the
// bare ext2 image mke2fs made from a known tree.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "disk/image_device_api.h"
#include "ext2/ext2_volume.h"
#include "tests/views/scan_images.h"
#include "views/disk_scan.h"
#include "views/folder_count.h"
#include "views/volume_names.h"

namespace {

TEST(volume_names, sizes_round_down_to_one_decimal_under_ten_units) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {(10u << 20) - 1, "9.9 MB"},
        {10u << 20, "10 MB"},
        {(std::uint64_t{25} << 30) + (std::uint64_t{900} << 20), "25 GB"},
        {std::uint64_t{2} << 40, "2 TB"},
        {~std::uint64_t{0}, "15 EB"},
    };
    for (const auto& c : cases) EXPECT_EQ(rounded_size_text(c.bytes), c.text) << c.bytes;
}

TEST(volume_names, a_label_names_the_volume_and_none_its_kind) {
    EXPECT_EQ(volume_display_name("data", std::uint64_t{25} << 30, "ext4"), "data (25 GB ext4)");
    EXPECT_EQ(volume_display_name("", std::uint64_t{25} << 30, "ext4"), "ext4 volume (25 GB)");
    // Blanks alone, or padding NULs, say nothing and are not shown.
    EXPECT_EQ(volume_display_name("   ", 8u << 20, "XFS"), "XFS volume (8 MB)");
    EXPECT_EQ(volume_display_name(std::string("home\0\0", 6), 8u << 20, "Btrfs"), "home (8 MB Btrfs)");
}

class bare_volume : public testing::Test {
protected:
    void SetUp() override {
        const error_report report = [this](const std::string& text) { reports.push_back(text); };
        scan_disks(api, view_policy_for(program_mode::modern), ext2_volume::mount, disks, report);
        scan_partitions(disks, volumes, report);
        ASSERT_EQ(volumes.size(), 1u) << (reports.empty() ? "" : reports.front());
    }
    image_device_api api{{views_image("bare.img")}, program_mode::modern};
    disk_list disks;
    volume_list volumes;
    std::vector<std::string> reports;
};

TEST_F(bare_volume, is_named_by_its_kind_and_size_and_typed_as_a_file_system) {
    EXPECT_EQ(volume_display_name(volumes[0]), "ext2 volume (2 MB)");
    EXPECT_EQ(volume_type_text(volumes[0]), "ext2 file system");
}

TEST_F(bare_volume, a_folder_count_reaches_every_item_below_it) {
    mounted_volume& volume = *volumes[0].volume;
    const auto count_of = [&](item_id folder) {
        folder_count count(volume, folder);
        for (int i = 0; i < 6000 && !count.tally().done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return count.tally();
    };
    // readme, usr/bin/tool, "with space/inner file", the link, the fifo and the
    // character device; usr, usr/bin, usr/share, "with space" and lost+found.
    const folder_tally root = count_of(volume.root().id);
    ASSERT_TRUE(root.done);
    EXPECT_EQ(root.files, 6u);
    EXPECT_EQ(root.folders, 5u);
    // 6 + 10 + 5 bytes of files and the link's 6 ("readme").
    EXPECT_EQ(root.bytes, 27u);
    EXPECT_FALSE(root.incomplete);

    bool is_folder = false;
    const auto usr = volume.look_up(volume.root().id, "usr", is_folder);
    ASSERT_TRUE(usr);
    const folder_tally below_usr = count_of(usr->id);
    EXPECT_EQ(below_usr.files, 1u);
    EXPECT_EQ(below_usr.folders, 2u);
    EXPECT_EQ(below_usr.bytes, 10u);
}

}  // namespace
