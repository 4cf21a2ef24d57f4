// export_list: what a drag offers of a folder, compared with what debugfs dumps
// of the same image (names, kinds, sizes, modification times), and what it
// leaves out or renames, in the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "copy/export_list.h"
#include "tests/copy/copy_test_support.h"

namespace {

constexpr const char* transfer_image = "../transfer/transfer.img";

struct offered {
    bool directory;
    std::uint64_t size;
    std::int64_t mtime;
    bool operator==(const offered&) const = default;
};

std::ostream& operator<<(std::ostream& out, const offered& o) {
    return out << (o.directory ? "d" : "f") << " size " << o.size << " mtime " << o.mtime;
}

// debugfs's rdump of /drag, as its manifest lists it, under the names a
// Windows target gets: '/' between names becomes '\', ':' becomes '_'.
std::map<std::string, offered> dumped_drag_folder() {
    std::ifstream manifest(copy_test::fixture_path("../transfer/drag.manifest"));
    std::map<std::string, offered> items;
    std::string type;
    std::uint64_t size = 0;
    double mtime = 0;
    std::string path;
    while (manifest >> type >> size >> mtime && std::getline(manifest >> std::ws, path)) {
        std::replace(path.begin(), path.end(), '/', '\\');
        std::replace(path.begin(), path.end(), ':', '_');
        items["drag\\" + path] = {type == "d", type == "d" ? 0 : size, static_cast<std::int64_t>(mtime)};
    }
    return items;
}

std::string no_conversion(const std::string& text) { return text; }

TEST(export_list, offers_every_file_and_folder_below_a_selected_folder_as_debugfs_dumps_them) {
    copy_test::mounted_image image(transfer_image, program_mode::modern);
    const std::vector<dir_entry> selection{copy_test::item_at(image.volume(), "drag")};
    const export_list list = list_exports(selection, image.lookup(), no_conversion);

    std::map<std::string, offered> expected = dumped_drag_folder();
    ASSERT_FALSE(expected.empty());
    const dir_entry& folder = selection.front();
    expected["drag"] = {true, 0, folder.item.mtime.seconds};

    std::map<std::string, offered> got;
    for (const export_item& item : list.items) {
        EXPECT_TRUE(got.emplace(item.path, offered{item.directory, item.size, item.mtime}).second)
            << item.path << " offered twice";
    }
    EXPECT_EQ(got, expected);

    // A target makes a folder before it writes into it.
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const std::string& path = list.items[i].path;
        const std::size_t cut = path.rfind('\\');
        if (cut == std::string::npos) continue;
        const auto parent = std::find_if(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(i),
                                         [&](const export_item& p) { return p.path == path.substr(0, cut); });
        EXPECT_NE(parent, list.items.begin() + static_cast<std::ptrdiff_t>(i)) << path << " before its folder";
    }
}

TEST(export_list, reports_the_link_and_the_fifo_left_out_and_the_name_changed_for_windows) {
    copy_test::mounted_image image(transfer_image, program_mode::modern);
    const std::vector<dir_entry> selection{copy_test::item_at(image.volume(), "drag")};
    const export_list list = list_exports(selection, image.lookup(), no_conversion);

    std::vector<std::tuple<report_outcome, std::string, std::string, std::string>> got;
    for (const report_item& item : list.report.items())
        got.emplace_back(item.outcome, item.source_path, item.detail, item.target);
    std::sort(got.begin(), got.end());
    const std::vector<std::tuple<report_outcome, std::string, std::string, std::string>> expected{
        {report_outcome::left_out, "drag\\fifo", "a fifo", ""},
        {report_outcome::left_out, "drag\\link_to_readme", "a link to 'readme.txt'", ""},
        {report_outcome::mapped, "drag\\co:lon.txt", "'co:lon.txt' -> 'co_lon.txt'", "drag\\co_lon.txt"},
    };
    EXPECT_EQ(got, expected);
}

// Names that Windows takes for one in a folder (case; ':' mapped to '_') are
// offered renamed as a copy renames them, and told, so that the drop target
// neither merges them nor asks about a file the user never had.
TEST(export_list, names_that_meet_on_windows_are_offered_renamed_as_a_copy_names_them) {
    copy_test::mounted_image image("meeting_1k.img", program_mode::modern);
    const std::vector<dir_entry> selection{copy_test::item_at(image.volume(), "names")};
    const export_list list = list_exports(selection, image.lookup(), no_conversion);

    std::vector<std::string> paths;
    for (const export_item& item : list.items) paths.push_back(item.path);
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> folded = paths;
    for (std::string& path : folded)
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(std::adjacent_find(folded.begin(), folded.end()), folded.end()) << "two offered names meet";
    EXPECT_EQ(paths.size(), 7u);
    std::vector<std::string> renamed;
    for (const report_item& item : list.report.items())
        if (item.outcome == report_outcome::renamed) renamed.push_back(item.target);
    std::sort(renamed.begin(), renamed.end());
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_TRUE(renamed[0] == "names\\README (2).TXT" || renamed[0] == "names\\Readme (2).txt") << renamed[0];
    EXPECT_EQ(renamed[1], "names\\a_b (2)");
    for (const std::string& path : renamed)
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path << " is not what is offered";
}

TEST(export_list, a_partition_is_offered_as_a_folder_of_its_label) {
    copy_test::mounted_image image(transfer_image, program_mode::modern);
    const export_list list =
        list_exports({copy_test::partition_item("Harddisk0_Partition1")}, image.lookup(), no_conversion);
    ASSERT_FALSE(list.items.empty());
    EXPECT_EQ(list.items.front().path, "Harddisk0_Partition1");
    EXPECT_TRUE(list.items.front().directory);
    const auto notes = std::find_if(list.items.begin(), list.items.end(), [](const export_item& item) {
        return item.path == "Harddisk0_Partition1\\open\\notes.txt";
    });
    ASSERT_NE(notes, list.items.end());
    EXPECT_EQ(notes->size, 41u);
    EXPECT_EQ(notes->mtime, 1600000000);
}

}  // namespace
