// Whole trees copied out of e2fsprogs-made images and compared with the trees
// they were made from: names, contents byte for byte, modification times.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "tests/copy/copy_test_support.h"

namespace {

using namespace copy_test;

// Runs copy_job over mounted fixture images and holds the folders it makes against manifest_below
// for names, sizes and times, and against the fixture files for bytes. Expected names pass through
// with_colons_mapped, because the target spells ':' as '_' while the manifest and the fixture tree
// keep the source name. The tree_copy tests run once for each image of the suite that instantiates
// them; the selection test runs a table of small selections over one image. A job is given its
// entries, target, dialog and files when it is built, and results are looked at after run_to_end
// has returned.
std::string with_colons_mapped(std::string path) {
    std::replace(path.begin(), path.end(), ':', '_');
    return path;
}

// The manifest below prefix, named as the target must name it.
std::map<std::string, listed_item> expected_below(const std::string& prefix) {
    std::map<std::string, listed_item> expected;
    // No two paths below prefix may differ just in ':' against '_': both would land on one key and
    // the second would replace the first.
    for (const auto& [path, item] : manifest_below(prefix)) expected[with_colons_mapped(path)] = item;
    return expected;
}

// Walks the source's items, so a file that exists in the target alone goes unseen here; the
// callers compare list_tree as well to catch that.
void expect_same_contents(const std::string& target_root, const std::string& source_root,
                          const std::map<std::string, listed_item>& source_items) {
    for (const auto& [path, item] : source_items) {
        if (item.directory) continue;
        SCOPED_TRACE(path);
        // The target is read under the mapped name and the source under its own, so a source file
        // 'a:b' is compared with the target's 'a_b'.
        EXPECT_EQ(read_file(target_root + "/" + with_colons_mapped(path)), read_file(source_root + "/" + path));
    }
}

const std::vector<std::string> all_phases = {"Prepare file list...", "Makeing directory tree...", "Copying files..."};

struct image_case {
    const char* description;
    const char* image;
};

class tree_copy : public testing::TestWithParam<image_case> {};

TEST_P(tree_copy, directory_selection_reproduces_the_source_tree) {
    mounted_image image(GetParam().image);
    std::vector<dir_entry> entries{item_at(image.volume(), "top")};
    const std::string target = fresh_target_folder(std::string("tree_dir_") + GetParam().description);
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(dialog.phases, all_phases);
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_EQ(dialog.unexpected_questions, 0);

    const auto source_items = manifest_below("top");
    EXPECT_EQ(names_in(target), std::vector<std::string>{"top"}) << "nothing is made beside the selection";
    // The target's parent may hold nothing but the target itself, so a copy that climbed out of
    // its folder would show here.
    EXPECT_EQ(names_in(target + "/.."), std::vector<std::string>{"out"});
    EXPECT_EQ(list_tree(target + "/top"), expected_below("top"));
    expect_same_contents(target + "/top", fixture_path("tree/top"), source_items);

    std::uint64_t total = 0;
    for (const auto& [path, item] : source_items) total += item.size;
    EXPECT_EQ(job.total_bytes(), total);
    EXPECT_EQ(job.copied_bytes(), total);
    // The step is rounded down, so the last position can pass the range: with a range of 400,
    // 1,000 bytes would give steps of 2 and end at 500.
    EXPECT_EQ(job.bytes_per_step(), total / progress_range);
    ASSERT_FALSE(dialog.positions.empty());
    EXPECT_TRUE(std::is_sorted(dialog.positions.begin(), dialog.positions.end()));
    // adjacent_find returns the end when no two neighbours are equal; together with is_sorted this
    // means the positions strictly grow.
    EXPECT_EQ(std::adjacent_find(dialog.positions.begin(), dialog.positions.end()), dialog.positions.end())
        << "a position is given only when it grows";
    // Needs a total of at least progress_range, otherwise the step is 0 and this line divides by
    // it.
    EXPECT_EQ(dialog.positions.back(), total / job.bytes_per_step());
}

TEST_P(tree_copy, partition_selection_becomes_a_folder_of_its_label) {
    mounted_image image(GetParam().image);
    std::vector<dir_entry> entries{partition_item("vol")};
    const std::string target = fresh_target_folder(std::string("tree_partition_") + GetParam().description);
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(job.list()[0].kind, item_kind::directory);
    // The label gives the folder its name, but the item must carry the root inode, or the listing
    // would start somewhere else in the volume.
    EXPECT_EQ(job.list()[0].id.low, image.volume().root_inode().value);
    auto expected = expected_below("");
    // mke2fs makes lost+found in a new file system, so the image holds it besides the items of the
    // source tree.
    expected["lost+found"] = {true, 0, 0};
    EXPECT_EQ(list_tree(target + "/vol"), expected);
    expect_same_contents(target + "/vol", fixture_path("tree"), manifest_below(""));
    EXPECT_EQ(dialog.items.front(), "Creating directory '" + engine_path(target, "vol") + "'");
}

INSTANTIATE_TEST_SUITE_P(blocks, tree_copy,
                         testing::Values(image_case{"1k", "tree_1k.img"}, image_case{"4k", "tree_4k.img"}),
                         [](const testing::TestParamInfo<image_case>& info) {
                             return std::string(info.param.description);
                         });

TEST(selection, each_kind_of_item_is_copied_or_passed_over_as_it_should) {
    // Items are paths in the image, while expected is keyed by the path in the target:
    // 'top/nested/a/b' becomes 'b' there, since a selected item keeps just its last name.
    // item_texts use backslashes, as the dialog is given them.
    struct row {
        const char* description;
        std::vector<std::string> items;
        std::vector<std::string> existing_directories;
        std::map<std::string, listed_item> expected;
        std::vector<std::string> item_texts;
    };
    const auto manifest = manifest_below("top");
    const std::vector<row> rows = {
        {"regular files only, in selection order",
         {"top/small.txt", "top/epoch.txt"},
         {},
         {{"small.txt", manifest.at("small.txt")}, {"epoch.txt", manifest.at("epoch.txt")}},
         {"small.txt", "epoch.txt"}},
        {"links and fifos are neither copied nor reported", {"top/link_to_small", "top/fifo"}, {}, {}, {}},
        {"an empty directory is still made", {"top/empty_dir"}, {}, {{"empty_dir", {true, 0, 0}}}, {}},
        {"an existing directory is reused without a message",
         {"top/nested/a/b"},
         {"b"},
         {{"b", {true, 0, 0}}, {"b/c", {true, 0, 0}}, {"b/c/deep.txt", manifest.at("nested/a/b/c/deep.txt")}},
         {"b\\c\\deep.txt"}},
    };
    mounted_image image("tree_1k.img");
    for (const row& r : rows) {
        SCOPED_TRACE(r.description);
        std::vector<dir_entry> entries;
        for (const std::string& item : r.items) entries.push_back(item_at(image.volume(), item));
        // The rows share one folder name, so the folder has to come back empty each time, or the
        // files of one row would upset the listing of the next.
        const std::string target = fresh_target_folder("selection");
        for (const std::string& directory : r.existing_directories)
            std::filesystem::create_directory(target + "/" + directory);
        host_target_files files;
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files);
        ASSERT_TRUE(run_to_end(job));
        EXPECT_EQ(dialog.errors, std::vector<std::string>{});
        EXPECT_EQ(list_tree(target), r.expected);
        // rfind with position 0 tests for a prefix: folder texts are dropped, and what remains
        // must be the files in copying order.
        std::vector<std::string> file_items;
        for (const std::string& text : dialog.items)
            if (text.rfind("Creating directory", 0) != 0) file_items.push_back(text);
        EXPECT_EQ(file_items, r.item_texts);
    }
}

}  // namespace
