// Item paths on an e2fsprogs-made volume: what they resolve to and what they refuse.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "disk/image_device_api.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "tests/views/scan_images.h"
#include "views/disk_scan.h"
#include "views/kind_names.h"
#include "views/item_path.h"

namespace {

// The name the scan gives the single volume of bare.img. Both path tables are built on it, so it
// must match the drive and partition numbers of that image.
constexpr const char* label = "Harddisk0_Partition1";

// One bare image as drive 0, scanned once for the whole suite.
class bare_volume : public testing::Test {
protected:
    // GoogleTest runs this once for each suite derived from the fixture, so the found and the
    // refused cases each get a fresh scan. The drives are scanned before the partitions, which are
    // read from them.
    static void SetUpTestSuite() {
        api_ = std::make_unique<image_device_api>(std::vector<std::string>{views_image("bare.img")});
        disks_ = std::make_unique<disk_list>();
        volumes_ = std::make_unique<volume_list>();
        // Any report during the scan counts as a failure, since the image is expected to open
        // without complaint.
        const error_report fail = [](const std::string& text) { ADD_FAILURE() << text; };
        scan_disks(*api_, view_policy_for(program_mode::classic), ext2_volume::mount, *disks_, fail);
        scan_partitions(*disks_, *volumes_, fail);
    }
    // Released in the reverse order of creation, so that no list outlives what it was built from.
    static void TearDownTestSuite() {
        volumes_.reset();
        disks_.reset();
        api_.reset();
    }

    // Valid only between set-up and tear-down; outside that span the pointer is null.
    static const volume_list& volumes() { return *volumes_; }

private:
    // Static because GoogleTest creates a new fixture object for every test, while the scan has to
    // last for the whole suite.
    static std::unique_ptr<image_device_api> api_;
    static std::unique_ptr<disk_list> disks_;
    static std::unique_ptr<volume_list> volumes_;
};

std::unique_ptr<image_device_api> bare_volume::api_;
std::unique_ptr<disk_list> bare_volume::disks_;
std::unique_ptr<volume_list> bare_volume::volumes_;

// path starts with the volume's label and may end in a slash, whereas inode_path is the plain path
// inside the volume. location is the parent's path with its closing slash, and is empty for a
// partition.
struct found_case {
    const char* description;
    std::string path;
    const char* inode_path;  // the path debugfs knows it by
    item_kind kind;
    std::string name;
    std::string location;
};

void PrintTo(const found_case& c, std::ostream* os) { *os << c.description; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one bare_volume already has.
class item_path_found : public bare_volume, public testing::WithParamInterface<found_case> {};

TEST_P(item_path_found, fills_the_entry_as_the_views_do) {
    const found_case& c = GetParam();
    ASSERT_EQ(volumes().size(), 1u);
    const dir_entry e = resolve_item_path(volumes(), c.path);
    EXPECT_EQ(e.partition_index, 0);
    EXPECT_EQ(e.kind, c.kind);
    // Compares the characters, not the pointers.
    EXPECT_STREQ(e.type_name, kind_name(c.kind));
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.location, c.location);
    EXPECT_EQ(e.item.id.low, bare_inode_of(c.inode_path));
    // For a partition the entry's kind and its inode differ: the entry says partition, the item is
    // the root directory. The mode can therefore be checked against the kind only for the other
    // entries.
    if (c.kind != item_kind::partition)
        EXPECT_EQ(kind_from_mode(e.item.mode), c.kind) << "the image is the item's own inode";
    else
        EXPECT_EQ(e.item.kind, item_kind::directory) << "a partition carries its root inode";
}

// A std::string, so that the tables can join it to literals with +. It must stay above them, as
// objects in one source file are initialised in the order of their definitions.
const std::string l = label;

// One closing slash on a directory is accepted and leaves no trace in the entry: "/usr/bin/" below
// the label gives the name "bin" and the location ending in "/usr/".
const found_case found_cases[] = {
    {"partition", l, "/", item_kind::partition, l, ""},
    {"partition_with_slash", l + "/", "/", item_kind::partition, l, ""},
    {"file_in_the_root", l + "/readme", "/readme", item_kind::regular_file, "readme", l + "/"},
    {"directory", l + "/usr", "/usr", item_kind::directory, "usr", l + "/"},
    {"directory_with_slash", l + "/usr/", "/usr", item_kind::directory, "usr", l + "/"},
    {"nested_directory", l + "/usr/bin/", "/usr/bin", item_kind::directory, "bin", l + "/usr/"},
    {"nested_file", l + "/usr/bin/tool", "/usr/bin/tool", item_kind::regular_file, "tool", l + "/usr/bin/"},
    {"link_is_not_followed", l + "/link", "/link", item_kind::link, "link", l + "/"},
    {"fifo", l + "/fifo", "/fifo", item_kind::fifo, "fifo", l + "/"},
    {"character_device", l + "/chardev", "/chardev", item_kind::character_device, "chardev", l + "/"},
    {"names_with_spaces", l + "/with space/inner file", "/with space/inner file", item_kind::regular_file, "inner file",
     l + "/with space/"},
};

INSTANTIATE_TEST_SUITE_P(paths, item_path_found, testing::ValuesIn(found_cases),
                         [](const auto& info) { return std::string(info.param.description); });

struct refused_case {
    const char* description;
    std::string path;
    std::string message;
};

void PrintTo(const refused_case& c, std::ostream* os) { *os << c.description; }

class item_path_refused : public bare_volume, public testing::WithParamInterface<refused_case> {};

TEST_P(item_path_refused, names_the_path_it_cannot_follow) {
    const refused_case& c = GetParam();
    // Only item_path_error is caught. An exception of another type leaves the test body and fails
    // the test, as does a normal return.
    try {
        resolve_item_path(volumes(), c.path);
        ADD_FAILURE() << "resolved " << c.path;
    } catch (const item_path_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// The two messages quote different things. "No such item" repeats the whole path as given, even
// when only its last name is missing. "is not a directory" stops at the item that blocks the way,
// so "/readme/x" and "/readme/" both name just "/readme".
const refused_case refused_cases[] = {
    {"empty_path", "", "No such item ''"},
    {"unknown_label", "Harddisk9_Partition1/readme", "No such item 'Harddisk9_Partition1/readme'"},
    {"label_prefix_only", "Harddisk0_Partition", "No such item 'Harddisk0_Partition'"},
    {"missing_name", l + "/nothing", "No such item '" + l + "/nothing'"},
    {"names_match_case", l + "/README", "No such item '" + l + "/README'"},
    {"dot_is_not_a_child", l + "/.", "No such item '" + l + "/.'"},
    {"dot_dot_is_not_a_child", l + "/usr/..", "No such item '" + l + "/usr/..'"},
    {"empty_component", l + "//usr", "No such item '" + l + "//usr'"},
    {"two_trailing_slashes", l + "/usr//", "No such item '" + l + "/usr//'"},
    {"below_a_file", l + "/readme/x", "'" + l + "/readme' is not a directory"},
    {"below_a_link", l + "/link/x", "'" + l + "/link' is not a directory"},
    {"file_with_slash", l + "/readme/", "'" + l + "/readme' is not a directory"},
    {"missing_below_a_directory", l + "/usr/share/x", "No such item '" + l + "/usr/share/x'"},
};

INSTANTIATE_TEST_SUITE_P(paths, item_path_refused, testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.description); });

// Each result can serve as the parent of the next call, beginning with an empty parent for the
// label itself.
TEST(child_item_path, follows_every_name_with_a_slash) {
    EXPECT_EQ(child_item_path("", "L"), "L/");
    EXPECT_EQ(child_item_path("L/", "usr"), "L/usr/");
    EXPECT_EQ(child_item_path("L/usr/", "bin"), "L/usr/bin/");
}

}  // namespace
