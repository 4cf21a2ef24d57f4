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

#include "base/windows_case.h"
#include "copy/export_list.h"
#include "tests/copy/copy_test_support.h"

namespace {

// Lists a folder or a partition of the mounted transfer image with list_exports and compares the
// outcome with fixed expectations. The first test builds its expected map from the dump's
// manifest, keyed by path, so that neither side's order matters, and then checks the order of the
// list on its own. The second reads the report that comes with the same list, and the third starts
// from a partition item instead of a folder. The names reach list_exports with a conversion that
// changes nothing, so a changed name comes from the mapping for the target.
constexpr const char* transfer_image = "../transfer/transfer.img";

// The part of an export_item that the manifest can confirm; the path is the key of the maps that
// hold it.
struct offered {
    bool directory;
    std::uint64_t size;
    std::int64_t mtime;
    bool operator==(const offered&) const = default;
};

// gtest prints map values through this when a comparison fails; without it the message would show
// raw bytes.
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
    // std::ws eats the blank after the time, and getline takes the rest, so a path with spaces
    // stays whole.
    while (manifest >> type >> size >> mtime && std::getline(manifest >> std::ws, path)) {
        std::replace(path.begin(), path.end(), '/', '\\');
        std::replace(path.begin(), path.end(), ':', '_');
        // The manifest's size of a directory is replaced by 0. The cast cuts the fraction of a
        // second off the time.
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
    // Tuples sort by outcome first, then by source path; the expected rows stand in that same
    // order.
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

// Windows takes two names for one when each UTF-16 unit has the same upper case,
// in every script, not only ASCII and Latin-1; it expands nothing, normalizes
// nothing and leaves characters beyond the BMP as they are.
TEST(export_list, names_meet_as_windows_folds_their_case) {
    const struct {
        const char* a;
        const char* b;
        bool meet;
    } cases[] = {
        {"Readme.txt", "README.TXT", true},
        {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", true},                                                // été, ÉTÉ
        {"\xc3\xbf", "\xc5\xb8", true},                                                                  // ÿ, Ÿ
        {"\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82", "\xce\x9b\xce\x8c\xce\x93\xce\x9f\xce\xa3", true},  // λόγος, ΛΌΓΟΣ
        {"\xd0\xb4\xd0\xbe\xd0\xba.txt", "\xd0\x94\xd0\x9e\xd0\x9a.TXT", true},  // док.txt, ДОК.TXT
        {"\xc4\x9f\xc5\xbe", "\xc4\x9e\xc5\xbd", true},                          // ğž, ĞŽ
        {"\xc7\x86", "\xc7\x85", true},                                          // dž, Dž
        {"\xd5\xa1", "\xd4\xb1", true},                                          // Armenian ա, Ա
        {"\xef\xbd\x81", "\xef\xbc\xa1", true},                                  // fullwidth ａ, Ａ
        {"ma\xc3\x9f", "MASS", false},                                           // maß is not MASS
        {"e\xcc\x81", "\xc3\xa9", false},                                        // e + U+0301 is not é
        {"\xf0\x90\x90\xa8", "\xf0\x90\x90\x80", false},                         // Deseret, beyond the BMP
        {"a\xff", "A\xff", true},                                                // a byte that is no UTF-8
        {"\xce\xb1", "a", false},                                                // α is not a
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(windows_upper_case(c.a) == windows_upper_case(c.b), c.meet);
    }
}

TEST(export_list, a_partition_is_offered_as_a_folder_of_its_label) {
    copy_test::mounted_image image(transfer_image, program_mode::modern);
    const export_list list =
        list_exports({copy_test::partition_item("Harddisk0_Partition1")}, image.lookup(), no_conversion);
    // An ASSERT, since front() below needs at least one item.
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
