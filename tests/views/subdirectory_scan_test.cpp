// The subdirectories the navigation tree shows, read from e2fsprogs-made volumes and
// from the damaged corpus: which ones, in which order, and what is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "ext2/ext2_volume.h"
#include "tests/support/test_env.h"
#include "tests/views/tree_images.h"
#include "views/disk_scan.h"
#include "views/subdirectory_scan.h"

namespace {

// Opens one image as drive 0 and keeps everything the scan produced together. A report fails the
// running test without stopping it, so a test has to check the number of volumes before it uses
// one.
struct opened_volumes {
    explicit opened_volumes(const std::string& image) : api({image}) {
        const error_report fail = [](const std::string& text) { ADD_FAILURE() << text; };
        scan_disks(api, view_policy_for(program_mode::classic), ext2_volume::mount, disks, fail);
        scan_partitions(disks, volumes, fail);
    }
    // Members are destroyed in reverse order, so the volumes go first and the device they were
    // read through goes last.
    image_device_api api;
    disk_list disks;
    volume_list volumes;
};

// count is the scan's return value, kept apart from names so that a test can compare it with the
// number of children actually handed over.
struct scan_outcome {
    std::vector<std::string> names;
    std::uint32_t count = 0;
    std::vector<std::string> reports;
};

scan_outcome scan(mounted_volume& volume, std::uint32_t inode) {
    scan_outcome out;
    out.count = scan_subdirectories(
        volume, inode, [&](const volume_item& child) { out.names.push_back(child.name); },
        [&](const std::string& text) { out.reports.push_back(text); });
    return out;
}

// The 99 names d00 to d99 without d83, whose record is the unused one. The order is that of the
// records, because the result is compared as a whole.
std::vector<std::string> gap_names() {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        if (i == 83) continue;
        // Pads to two digits: 7 gives "d07" and 42 gives "d42".
        names.push_back((i < 10 ? "d0" : "d") + std::to_string(i));
    }
    return names;
}

TEST(subdirectory_scan, directories_only_in_record_order) {
    opened_volumes opened(tree_fixture_image("first.img"));
    ASSERT_EQ(opened.volumes.size(), 1u);
    // The concrete type is needed for root_inode below. The reference form of the cast throws
    // std::bad_cast if the volume is of another type.
    ext2_volume& volume = dynamic_cast<ext2_volume&>(*opened.volumes[0].volume);
    // 255 bytes is the longest name an ext2 directory entry can hold.
    const std::string long_name(255, 'n');
    struct scan_case {
        const char* description;
        std::uint32_t inode;
        std::vector<std::string> names;
    } cases[] = {
        {"the share directory holds doc only", first_inode_of("/usr/share"), {"doc"}},
        {"files are passed over", first_inode_of("/usr/share/doc"), {long_name}},
        {"only . and ..", first_inode_of("/empty"), {}},
        {"the unused record is passed over, the ones after it are not", first_inode_of("/gaps"), gap_names()},
        {"a file is no directory", first_inode_of("/usr/bin/tool"), {}},
    };
    for (const scan_case& c : cases) {
        SCOPED_TRACE(c.description);
        const scan_outcome out = scan(volume, c.inode);
        EXPECT_EQ(out.names, c.names);
        EXPECT_EQ(out.count, c.names.size());
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(out.reports.empty()) << out.reports.front();
    }
    SCOPED_TRACE("0 is the root directory");
    const scan_outcome root = scan(volume, 0);
    EXPECT_EQ(root.names, scan(volume, volume.root_inode().value).names);
    // Looks for single names instead of comparing the whole list, so other directories in the root
    // do not matter. The file "readme" must not appear.
    for (const char* name : {"usr", "empty", "lost+found", "gaps"})
        EXPECT_NE(std::find(root.names.begin(), root.names.end(), name), root.names.end()) << name;
    EXPECT_EQ(std::find(root.names.begin(), root.names.end(), "readme"), root.names.end());
}

// Every damaged image that mounts: its root scanned, then every directory found
// one level down. Nothing may crash; every failure is one sentence of the table.
TEST(subdirectory_scan, damaged_volumes_report_and_keep_what_was_read) {
    // Begins with the quote that closes the error text, so the check below also covers the end of
    // the quoted part.
    const std::string activity = "' occured while scaning directory.";
    int mounted = 0;
    for (const auto& file : std::filesystem::directory_iterator(test_env::data_dir() + "/ext2-corpus")) {
        if (file.path().extension() != ".img") continue;
        SCOPED_TRACE(file.path().filename().string());
        image_device_api api({test_env::native_path(file.path().string())});
        disk_list disks;
        volume_list volumes;
        // Reports from opening the image are dropped here, because only those of the directory
        // scan are under test.
        scan_disks(api, view_policy_for(program_mode::classic), ext2_volume::mount, disks, [](const std::string&) {});
        scan_partitions(disks, volumes, [](const std::string&) {});
        if (volumes.empty()) continue;
        ++mounted;
        mounted_volume& volume = *volumes[0].volume;
        // The inodes are collected first and scanned afterwards, one level deep only. A damaged
        // directory that leads back to itself or its parent therefore cannot make the test run
        // forever.
        std::vector<std::uint32_t> found;
        std::vector<std::string> reports;
        const std::uint32_t count = scan_subdirectories(
            volume, 0, [&](const volume_item& child) { found.push_back(static_cast<std::uint32_t>(child.id.low)); },
            [&](const std::string& text) { reports.push_back(text); });
        EXPECT_EQ(count, found.size());
        for (std::uint32_t inode : found)
            scan_subdirectories(
                volume, inode, [](const volume_item&) {},
                [&](const std::string& text) { reports.push_back(text); });
        for (const std::string& text : reports) {
            EXPECT_EQ(text.rfind("Error '", 0), 0u) << text;
            // min keeps the start position from wrapping when a text is shorter than the expected
            // ending. Such a text is then compared whole and fails as an ordinary mismatch.
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), activity.size())), activity) << text;
        }
    }
    // Guards against a loop that passes because it skipped everything: at least six images have to
    // yield a volume.
    EXPECT_GT(mounted, 5) << "the corpus has images that mount and then fail";
}

}  // namespace
