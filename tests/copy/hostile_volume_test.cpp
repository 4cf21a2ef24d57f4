// A damaged or foreign volume: names that would lead out of their folder or
// open a device, directories that form a cycle or nest without end, damaged
// directory records, data blocks that cannot be read, inodes that cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "base/last_error.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/scripted_target_files.h"

namespace {

using namespace copy_test;

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(hostile_names, stay_inside_their_folder_and_open_no_device) {
    mounted_image image("hostile.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "mended"), item_at(image.volume(), "mended_empty")};
    const std::string target = fresh_target_folder("hostile_names");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});

    struct row {
        const char* volume_name;
        const char* target_name;
        const char* content;
    };
    const row rows[] = {
        {"back\\slash", "back_slash", "plain.txt\n"},
        {"slash/name", "slash_name", "slashXname\n"},
        {"..", "__", "dotdotXX\n"},
        {".", "_", "dotX\n"},
        {"con", "con_", "con\n"},
        {"NUL.txt", "NUL_.txt", "NUL.txt\n"},
        {"lpt1.tar.gz", "lpt1_.tar.gz", "lpt1.tar.gz\n"},
        {"Com9", "Com9_", "Com9\n"},
        {"aux.c", "aux_.c", "aux.c\n"},
        {"CON .txt", "CON_ .txt", "CON .txt\n"},
        {"plain.txt", "plain.txt", "plain.txt\n"},
    };
    std::vector<std::string> expected_names;
    for (const row& r : rows) {
        SCOPED_TRACE(r.volume_name);
        expected_names.push_back(r.target_name);
        EXPECT_EQ(read_file(target + "/mended/" + r.target_name), r.content);
        // Texts that name the item show it as the volume does.
        EXPECT_NE(std::find(dialog.items.begin(), dialog.items.end(), std::string("mended\\") + r.volume_name),
                  dialog.items.end());
    }
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(names_in(target + "/mended"), expected_names);
    EXPECT_EQ(names_in(target + "/mended_empty"), std::vector<std::string>{"_"}) << "an empty name";
    EXPECT_EQ(read_file(target + "/mended_empty/_"), "x\n");
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"mended", "mended_empty"}));
    EXPECT_EQ(names_in(target + "/.."), std::vector<std::string>{"out"}) << "nothing lands outside the target";
}

TEST(directory_cycle, is_reported_and_copied_once) {
    mounted_image image("hostile.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "cycle")};
    const std::uint32_t cycle_inode = entries.front().inode_number;
    const std::string target = fresh_target_folder("cycle");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    EXPECT_EQ(dialog.errors, std::vector<std::string>{"Error 'Directory inode " + std::to_string(cycle_inode) +
                                                      " is met again, its directories form a cycle, may be your "
                                                      "filesystem corrupt.' occured while scaning directory "
                                                      "'\\cycle\\inner\\loop'."});
    EXPECT_EQ(list_tree(target), (std::map<std::string, listed_item>{
                                     {"cycle", {true, 0, 0}},
                                     {"cycle/inner", {true, 0, 0}},
                                     {"cycle/inner/loop", {true, 0, 0}},
                                     {"cycle/inner/file.txt", list_tree(target).at("cycle/inner/file.txt")},
                                 }));
    EXPECT_EQ(read_file(target + "/cycle/inner/file.txt"), "cycle\n");
}

TEST(deep_nesting, ends_the_expansion_at_its_bound) {
    mounted_image image("hostile.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "deep")};
    host_target_files files;
    recording_dialog dialog;
    const std::string folder = fresh_target_folder("deep");
    copy_job job(entries, folder, dialog, image.lookup(), files);
    ASSERT_TRUE(job.prepare_file_list());

    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_TRUE(starts_with(dialog.errors[0], "Error 'Directories nested deeper than 256 levels, may be your "
                                              "filesystem corrupt.' occured while scaning directory '\\deep\\d\\d"));
    std::size_t deepest = 0;
    for (const dir_entry& entry : entries)
        deepest = std::max<std::size_t>(deepest, std::count(entry.name.begin(), entry.name.end(), '\\'));
    EXPECT_EQ(deepest, max_directory_depth);
    EXPECT_EQ(entries.size(), max_directory_depth + 1);
}

TEST(damaged_directory, reports_the_scan_and_keeps_the_records_before) {
    mounted_image image("hostile.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "dir:bad")};
    const std::string target = fresh_target_folder("damaged_directory");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_TRUE(starts_with(dialog.errors[0], "Error '")) << dialog.errors[0];
    EXPECT_TRUE(ends_with(dialog.errors[0], ", may be your filesystem corrupt.' occured while scaning directory "
                                            "'\\dir_bad'."))
        << dialog.errors[0];
    EXPECT_EQ(names_in(target + "/dir_bad"), std::vector<std::string>{"first"});
}

TEST(unreadable_data, is_reported_and_written_as_zeros_not_as_an_earlier_chunk) {
    mounted_image image("hostile.img");
    // aa.bin fills the transfer buffer with 0xAA before bad.bin's first chunk fails.
    std::vector<dir_entry> entries{item_at(image.volume(), "damaged/aa.bin"), item_at(image.volume(), "damaged/bad.bin")};
    const std::string target = fresh_target_folder("unreadable_data");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_TRUE(starts_with(dialog.errors[0], "Error '")) << dialog.errors[0];
    EXPECT_TRUE(ends_with(dialog.errors[0], ", may be your filesystem corrupt.' occured while reading file 'bad.bin'."))
        << dialog.errors[0];
    EXPECT_EQ(read_file(target + "/aa.bin"), std::string(262144, '\xAA'));
    const std::string copied = read_file(target + "/bad.bin");
    const std::string source = read_file(fixture_path("hostile/damaged/bad.bin"));
    ASSERT_EQ(copied.size(), source.size()) << "the target keeps the source's length";
    EXPECT_EQ(copied.substr(0, 262144), std::string(262144, '\0'));
    EXPECT_EQ(copied.substr(262144), source.substr(262144)) << "later chunks are read again";
}

TEST(unopenable_inode, is_reported_and_leaves_an_empty_target) {
    mounted_image image("tree_1k.img");
    dir_entry ghost;
    ghost.kind = item_kind::regular_file;
    ghost.inode_number = image.volume().inodes_count() + 1000;
    ghost.name = "ghost.txt";
    std::vector<dir_entry> entries{ghost, item_at(image.volume(), "top/small.txt")};
    const std::string target = fresh_target_folder("unopenable_inode");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_TRUE(starts_with(dialog.errors[0], "Error '")) << dialog.errors[0];
    EXPECT_TRUE(ends_with(dialog.errors[0], ", may be your filesystem corrupt.' occured while opening file 'ghost.txt'."))
        << dialog.errors[0];
    EXPECT_TRUE(exists(target + "/ghost.txt"));
    EXPECT_EQ(read_file(target + "/ghost.txt"), "");
    EXPECT_EQ(read_file(target + "/small.txt"), "hello\n") << "the copy goes on";
}

// A missing target folder ends the copy in both modes alike.
TEST(target_failures, end_the_copy_with_the_message_of_the_phase) {
    struct row {
        const char* description;
        std::vector<std::string> items;
        std::string message;  // with {} standing for the joined missing path
    };
    const std::string missing_text = win32::system_error_text(win32::error_path_not_found);
    const std::vector<row> rows = {
        {"a directory that cannot be made", {"top/nested", "top/small.txt"},
         "Can't creat directory '{}\\nested', because: " + missing_text},
        {"a file that cannot be created", {"top/small.txt", "top/epoch.txt"},
         "Error 'Error occured while creating file, because: " + missing_text +
             "' occured while creating file '{}\\small.txt'."},
    };
    mounted_image image("tree_1k.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern})
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.description) + (mode == program_mode::modern ? ", modern" : ", classic"));
        std::vector<dir_entry> entries;
        for (const std::string& item : r.items) entries.push_back(item_at(image.volume(), item));
        const std::string parent = fresh_target_folder("target_failures");
        const std::string missing = parent + "/not_there";
        host_target_files files(mode);
        recording_dialog dialog;
        copy_job job(entries, missing, dialog, image.lookup(), files, copy_options{mode});
        ASSERT_TRUE(run_to_end(job));
        std::string expected = r.message;
        expected.replace(expected.find("{}"), 2, missing);
        EXPECT_EQ(dialog.errors, std::vector<std::string>{expected});
        EXPECT_EQ(names_in(parent), std::vector<std::string>{}) << "nothing is made";
        EXPECT_EQ(dialog.closes, 1);
    }
}

// Below the target folder, a missing path is the item's own failure: a modern
// copy reports it, leaves the item out (a directory with its contents) and goes on.
TEST(target_failures, below_the_folder_leave_the_item_out_in_modern_mode) {
    mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "top")};
    const std::string target = fresh_target_folder("nested_target_failures");
    scripted_target_files files(program_mode::modern);
    files.fail_create("top\\nested", win32::error_path_not_found);
    files.fail_create("top\\small.txt", win32::error_path_not_found);
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern});
    ASSERT_TRUE(run_to_end(job));

    const std::string missing_text = win32::system_error_text(win32::error_path_not_found);
    EXPECT_EQ(dialog.errors, (std::vector<std::string>{
                                 "Can't creat directory '" + engine_path(target, "top/nested") +
                                     "', because: " + missing_text,
                                 "Error 'Error occured while creating file, because: " + missing_text +
                                     "' occured while creating file '" + engine_path(target, "top/small.txt") + "'.",
                             }));
    EXPECT_EQ(names_in(target + "/top"),
              (std::vector<std::string>{"before_1970.txt", "big.bin", "chunked.bin", "colon_name.txt",
                                        "dir_with_colons", "empty.txt", "empty_dir", "epoch.txt", "sparse.bin"}));
    EXPECT_EQ(read_file(target + "/top/epoch.txt"), "epoch\n") << "the copy went on to the end";
    EXPECT_EQ(read_file(target + "/top/dir_with_colons/inside.txt"), "inside\n");
}

}  // namespace
