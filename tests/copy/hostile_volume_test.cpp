// A damaged or foreign volume: names that would lead out of their folder or
// open a device, directories that form a cycle or nest without end, damaged
// directory records, data blocks that cannot be read, inodes that cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "base/last_error.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/scripted_target_files.h"

namespace {

using namespace copy_test;

// Runs copy_job over damaged images or against target calls that fail, and checks what lands on
// disk, which errors the dialog records and what the job's report lists. A test builds its
// entries, gives the job a fresh folder, a recording dialog and real or scripted target files,
// lets it work and only then reads the results. Tests for both modes repeat this set-up per mode.
// Error texts are compared whole or by their ends, so a new wording in the job has to be followed
// here.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
// The length is checked first: for a text shorter than the suffix the subtraction would wrap round
// to a huge position, and compare would throw.
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The error a stray "." or ".." record of a directory gives, in both modes.
inline std::string stray_record_error(ext2_volume& volume, const std::string& directory, const std::string& name) {
    // The inode number is looked up on the volume, so a rebuilt image with other numbers still
    // matches. item_at must therefore be able to find the stray record by its path.
    return "Error 'A record named '" + name + "' (inode " +
           std::to_string(item_at(volume, directory + "/" + name).item.id.low) +
           ") is not the directory's own, may be your filesystem corrupt.' occured while scaning directory '\\" +
           directory + "'.";
}

TEST(hostile_names, stay_inside_their_folder_and_open_no_device) {
    mounted_image image("hostile.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "mended"), item_at(image.volume(), "mended_empty")};
    const std::string target = fresh_target_folder("hostile_names");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));
    // The records named "." and ".." are not the folder's own: damage, told, and copied.
    EXPECT_EQ(dialog.errors, (std::vector<std::string>{stray_record_error(image.volume(), "mended", "."),
                                                       stray_record_error(image.volume(), "mended", "..")}));

    struct row {
        const char* volume_name;
        const char* target_name;
        const char* content;
    };
    // Separators become '_', and so does each dot of '.' and '..'. A device name gets '_' after
    // the part before its first dot, so lpt1.tar.gz gives lpt1_.tar.gz. Upper and lower case count
    // alike, and a space before the dot does not hide the device: 'CON .txt' gives 'CON_ .txt'.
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
    // The table is not in name order, so its names are sorted before they meet the folder's
    // listing. The comparison is exact: a file too many fails it just like one too few.
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(names_in(target + "/mended"), expected_names);
    EXPECT_EQ(names_in(target + "/mended_empty"), std::vector<std::string>{"_"}) << "an empty name";
    EXPECT_EQ(read_file(target + "/mended_empty/_"), "x\n");
    // A '..' used as a path would lead from mended up to the target folder, and one more up to its
    // parent, so both are listed in full. The parent may hold only the target itself, named out.
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"mended", "mended_empty"}));
    EXPECT_EQ(names_in(target + "/.."), std::vector<std::string>{"out"}) << "nothing lands outside the target";
}

TEST(directory_cycle, is_reported_and_copied_once) {
    mounted_image image("hostile.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "cycle")};
    // The message names the inode that is met again. cycle holds inner, inner holds loop, and loop
    // leads back to the inode of cycle.
    const std::uint64_t cycle_inode = entries.front().item.id.low;
    const std::string target = fresh_target_folder("cycle");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    EXPECT_EQ(dialog.errors, std::vector<std::string>{"Error 'Directory inode " + std::to_string(cycle_inode) +
                                                      " is met again, its directories form a cycle, may be your "
                                                      "filesystem corrupt.' occured while scaning directory "
                                                      "'\\cycle\\inner\\loop'."});
    // loop is made as an empty folder and not entered again, so the tree stays finite. The entry
    // for file.txt is taken from the very listing under test: only its presence counts here, not
    // its other values, and at() throws if it is absent.
    EXPECT_EQ(list_tree(target), (std::map<std::string, listed_item>{
                                     {"cycle", {true, 0, 0}},
                                     {"cycle/inner", {true, 0, 0}},
                                     {"cycle/inner/loop", {true, 0, 0}},
                                     {"cycle/inner/file.txt", list_tree(target).at("cycle/inner/file.txt")},
                                 }));
    EXPECT_EQ(read_file(target + "/cycle/inner/file.txt"), "cycle\n");
}

// Only the list is prepared and nothing is copied. That is enough, since the bound acts while
// directories are expanded.
TEST(deep_nesting, ends_the_expansion_at_its_bound) {
    mounted_image image("hostile.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "deep")};
    host_target_files files;
    recording_dialog dialog;
    const std::string folder = fresh_target_folder("deep");
    copy_job job(entries, folder, dialog, image.lookup(), files);
    ASSERT_TRUE(job.prepare_file_list());

    // One error stands for the whole chain. The expected text spells out 256 while the checks
    // below use max_directory_depth, so the two have to change together. Only the start is
    // compared, because the path goes on with one \d for each level.
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_TRUE(starts_with(dialog.errors[0],
                            "Error 'Directories nested deeper than 256 levels, may be your "
                            "filesystem corrupt.' occured while scaning directory '\\deep\\d\\d"));
    // Depth is read from the path by counting backslashes: deep counts 0, deep\d counts 1,
    // deep\d\d counts 2. With one directory on each level from 0 up to the bound, a bound of 256
    // leaves 257 entries in the list.
    std::size_t deepest = 0;
    for (std::size_t i = 0; i < job.list().size(); ++i) {
        const std::string path = job.list().path(i);
        deepest = std::max<std::size_t>(deepest, std::count(path.begin(), path.end(), '\\'));
    }
    EXPECT_EQ(deepest, max_directory_depth);
    EXPECT_EQ(job.list().size(), max_directory_depth + 1);
}

TEST(damaged_directory, reports_the_scan_and_keeps_the_records_before) {
    mounted_image image("hostile.img");
    // The volume's name has a colon, which arrives in the target as '_'. The scan error uses that
    // mapped form too.
    std::vector<dir_entry> entries{item_at(image.volume(), "dir:bad")};
    const std::string target = fresh_target_folder("damaged_directory");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    ASSERT_EQ(dialog.errors.size(), 1u);
    // Only the frame of the message is compared; the reason between its two ends is left open. The
    // listing then shows that just the record called first was copied.
    EXPECT_TRUE(starts_with(dialog.errors[0], "Error '")) << dialog.errors[0];
    EXPECT_TRUE(ends_with(dialog.errors[0],
                          ", may be your filesystem corrupt.' occured while scaning directory "
                          "'\\dir_bad'."))
        << dialog.errors[0];
    EXPECT_EQ(names_in(target + "/dir_bad"), std::vector<std::string>{"first"});
}

// A file that cannot be read completely keeps no target under its name, in
// either mode: it is reported with its read error, and the copy goes on.
TEST(unreadable_data, is_reported_and_its_target_goes) {
    mounted_image image("hostile.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern}) {
        SCOPED_TRACE(mode == program_mode::modern ? "modern" : "classic");
        // aa.bin fills the transfer buffer before bad.bin's first chunk fails.
        std::vector<dir_entry> entries{item_at(image.volume(), "damaged/aa.bin"),
                                       item_at(image.volume(), "damaged/bad.bin"),
                                       item_at(image.volume(), "mended/plain.txt")};
        const std::string target = fresh_target_folder("unreadable_data");
        // The mode goes both to the file system and to the job and must be the same in the two.
        // Each round has its own dialog and job, so no error or report entry carries over from
        // classic to modern.
        host_target_files files(mode);
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{mode});
        ASSERT_TRUE(run_to_end(job));

        ASSERT_EQ(dialog.errors.size(), 1u);
        EXPECT_TRUE(starts_with(dialog.errors[0], "Error '")) << dialog.errors[0];
        EXPECT_TRUE(
            ends_with(dialog.errors[0], ", may be your filesystem corrupt.' occured while reading file 'bad.bin'."))
            << dialog.errors[0];
        // aa.bin is one full chunk of 0xAA. If the buffer's old bytes were written for bad.bin, a
        // file of them would stand under its name; the listing below shows that no such file is
        // left.
        EXPECT_EQ(read_file(target + "/aa.bin"), std::string(262144, '\xAA'));
        EXPECT_EQ(names_in(target), (std::vector<std::string>{"aa.bin", "plain.txt"})) << "the copy went on";
        // The report holds the failure alone: files that arrived unharmed have no entry. The
        // source_path is bad.bin without the folder damaged, as a chosen item is listed under its
        // own name.
        ASSERT_EQ(job.report().items().size(), 1u);
        EXPECT_EQ(job.report().items()[0].outcome, report_outcome::failed);
        EXPECT_EQ(job.report().items()[0].source_path, "bad.bin");
        EXPECT_EQ(job.report().items()[0].detail, dialog.errors[0]);
        EXPECT_EQ(job.report().early_end(), "");
    }
}

TEST(unopenable_inode, is_reported_and_makes_no_target) {
    mounted_image image("tree_1k.img");
    // The entry is built by hand, as no path on the volume leads to such an inode. Its number lies
    // 1000 past the count of inodes, so there is nothing to open. The kind makes the job treat it
    // as a file, and small.txt after it shows whether the copy goes on.
    dir_entry ghost;
    ghost.kind = item_kind::regular_file;
    ghost.item.id = image.volume().inodes_count() + 1000;
    ghost.name = "ghost.txt";
    std::vector<dir_entry> entries{ghost, item_at(image.volume(), "top/small.txt")};
    const std::string target = fresh_target_folder("unopenable_inode");
    host_target_files files;
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_TRUE(starts_with(dialog.errors[0], "Error '")) << dialog.errors[0];
    EXPECT_TRUE(
        ends_with(dialog.errors[0], ", may be your filesystem corrupt.' occured while opening file 'ghost.txt'."))
        << dialog.errors[0];
    EXPECT_FALSE(exists(target + "/ghost.txt")) << "an empty file would pass for its copy";
    EXPECT_EQ(read_file(target + "/small.txt"), "hello\n") << "the copy goes on";
    EXPECT_EQ(job.report().count(report_outcome::failed), 1u);
}

// A missing target folder ends the copy in both modes alike.
TEST(target_failures, end_the_copy_with_the_message_of_the_phase) {
    struct row {
        const char* description;
        std::vector<std::string> items;
        std::string message;  // with {} standing for the joined missing path
    };
    const std::string missing_text = win32::system_error_text(win32::error_path_not_found);
    // Each row names two items although the first one already fails: an error for the second would
    // show that the copy had gone on.
    const std::vector<row> rows = {
        {"a directory that cannot be made",
         {"top/nested", "top/small.txt"},
         "Can't creat directory '{}\\nested', because: " + missing_text},
        {"a file that cannot be created",
         {"top/small.txt", "top/epoch.txt"},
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
            // The parent exists and is empty, not_there does not exist, so creating anything below
            // it fails with path not found. Listing the parent afterwards shows that the copy did
            // not make the folder itself.
            const std::string missing = parent + "/not_there";
            host_target_files files(mode);
            recording_dialog dialog;
            copy_job job(entries, missing, dialog, image.lookup(), files, copy_options{mode});
            ASSERT_TRUE(run_to_end(job));
            std::string expected = r.message;
            // Puts the missing path in the place of {}, as the folder is only known inside the
            // loop. Each message must hold one {}: without it find() gives npos and replace
            // throws.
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
    // There is one error for each refused path and none for what lies inside nested, which is left
    // out without messages of its own.
    EXPECT_EQ(dialog.errors,
              (std::vector<std::string>{
                  "Can't creat directory '" + engine_path(target, "top/nested") + "', because: " + missing_text,
                  "Error 'Error occured while creating file, because: " + missing_text +
                      "' occured while creating file '" + engine_path(target, "top/small.txt") + "'.",
              }));
    // Neither nested nor small.txt is listed, while their neighbours are. An empty nested folder
    // would fail the test as well.
    EXPECT_EQ(names_in(target + "/top"),
              (std::vector<std::string>{"before_1970.txt", "big.bin", "chunked.bin", "colon_name.txt",
                                        "dir_with_colons", "empty.txt", "empty_dir", "epoch.txt", "sparse.bin"}));
    EXPECT_EQ(read_file(target + "/top/epoch.txt"), "epoch\n") << "the copy went on to the end";
    EXPECT_EQ(read_file(target + "/top/dir_with_colons/inside.txt"), "inside\n");
}

// A damaged folder holds one name twice: in a modern copy the second takes a
// distinct name, in a folder the copy made as anywhere else.
TEST(crafted_names, held_twice_in_one_folder_both_arrive_in_modern_mode) {
    mounted_image image("hostile.img");
    const std::string target = fresh_target_folder("twin_names");
    std::vector<dir_entry> entries{item_at(image.volume(), "twins")};
    host_target_files files(program_mode::modern);
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern});
    ASSERT_TRUE(run_to_end(job));
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    // Which record gets the plain name is left open, so the contents are compared as a set. A set
    // also drops duplicates: if one twin had been copied twice, a single element would remain and
    // the test would fail.
    const std::set<std::string> arrived{read_file(target + "/twins/twinA"), read_file(target + "/twins/twinA (2)")};
    EXPECT_EQ(arrived, (std::set<std::string>{"first twin\n", "second twin\n"}));
}

// Names a crafted volume holds, in both modes: a NUL inside a name is mapped
// before any call, so no name becomes shorter, a device or another name.
TEST(crafted_names, with_a_nul_inside_are_mapped_in_both_modes) {
    mounted_image image("hostile.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern}) {
        SCOPED_TRACE(mode == program_mode::modern ? "modern" : "classic");
        std::vector<dir_entry> entries{item_at(image.volume(), "crafted")};
        const std::string target = fresh_target_folder("crafted_names");
        host_target_files files(mode);
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{mode});
        ASSERT_TRUE(run_to_end(job));
        EXPECT_EQ(dialog.errors, std::vector<std::string>{});
        // The zero byte inside each name becomes '_'. A call that takes C strings would stop at
        // that byte and see CON, NUL, '..' or COM1, which are three devices and the parent folder.
        EXPECT_EQ(names_in(target + "/crafted"), (std::vector<std::string>{".._zz", "COM1_.txt", "CON_x", "NUL_x"}));
        for (const char* name : {"CON", "NUL", "..", "COM1"}) {
            SCOPED_TRACE(name);
            // Each file holds its volume name with Z where the name has the zero byte. For CON
            // with the rest x the target is CON_x and the content is CONZx and a line end.
            std::string volume_name = std::string(name) + "Z";
            std::string target_name = std::string(name) + "_";
            // name is a const char*, so it is made a std::string first; == on the bare pointers
            // would compare addresses.
            const std::string rest = std::string(name) == ".." ? "zz" : std::string(name) == "COM1" ? ".txt" : "x";
            EXPECT_EQ(read_file(target + "/crafted/" + target_name + rest), volume_name + rest + "\n");
        }
        EXPECT_EQ(names_in(target + "/.."), std::vector<std::string>{"out"}) << "nothing lands outside the target";
        // Modern mode names each mapping in its report.
        EXPECT_EQ(job.report().count(report_outcome::mapped), mode == program_mode::modern ? 4u : 0u);
    }
}

// Records named "." and ".." that are not the directory's own are listed and
// copied as damage in both modes: a file under its mapped name, a directory
// made without its contents, each with an error naming the directory.
TEST(stray_records, are_told_and_copied_as_damage) {
    mounted_image image("hostile.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern}) {
        SCOPED_TRACE(mode == program_mode::modern ? "modern" : "classic");
        std::vector<dir_entry> entries{item_at(image.volume(), "strays")};
        const std::string target = fresh_target_folder("stray_records");
        host_target_files files(mode);
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{mode});
        ASSERT_TRUE(run_to_end(job));
        EXPECT_EQ(dialog.errors, (std::vector<std::string>{stray_record_error(image.volume(), "strays", "."),
                                                           stray_record_error(image.volume(), "strays", "..")}));
        // The record '.' is a file and arrives as '_', the record '..' is a directory and arrives
        // as '__'. Their sound neighbours file.txt and inner are copied as usual, inner with its
        // contents.
        EXPECT_EQ(names_in(target + "/strays"), (std::vector<std::string>{"_", "__", "file.txt", "inner"}));
        EXPECT_EQ(read_file(target + "/strays/_"), "dot file\n");
        EXPECT_EQ(names_in(target + "/strays/__"), std::vector<std::string>{}) << "a stray folder is not expanded";
        EXPECT_EQ(read_file(target + "/strays/inner/in.txt"), "in\n");
        // The one failure is the folder '__', made without what it holds. The file '_' came over
        // and is listed as damaged instead, so the two outcomes must stay apart.
        ASSERT_EQ(job.report().count(report_outcome::failed), 1u);
        // The file arrived, but from damage: the report says so, for the window to show.
        std::vector<std::string> damaged;
        for (const report_item& item : job.report().items())
            if (item.outcome == report_outcome::damaged) damaged.push_back(item.source_path + " | " + item.detail);
        // The report shows the name as the volume has it, strays\. and not strays\_, and its
        // detail is the same text the dialog got.
        EXPECT_EQ(damaged, std::vector<std::string>{"strays\\. | " + stray_record_error(image.volume(), "strays", ".")});
    }
}

// A volume cut short inside a file's data: that file keeps no target, every
// other file arrives exactly or is named in the report.
TEST(truncated_volume, keeps_no_file_that_was_cut) {
    mounted_image image("truncated_1k.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern}) {
        SCOPED_TRACE(mode == program_mode::modern ? "modern" : "classic");
        std::vector<dir_entry> entries{item_at(image.volume(), "top")};
        const std::string target = fresh_target_folder("truncated_volume");
        host_target_files files(mode);
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{mode});
        ASSERT_TRUE(run_to_end(job));
        // The number of errors is left open, since the cut may reach other files too. Only big.bin
        // is required by name to fail.
        EXPECT_FALSE(dialog.errors.empty());
        std::set<std::string> failed;
        for (const report_item& item : job.report().items())
            if (item.outcome == report_outcome::failed) failed.insert(item.source_path);
        EXPECT_EQ(failed.count("top\\big.bin"), 1u);
        EXPECT_FALSE(exists(target + "/top/big.bin"));
        for (const auto& [path, item] : manifest_below("top")) {
            // Directories have no content to compare. A path with a colon is skipped because the
            // target has '_' there and the manifest's path would not find it; as the whole path is
            // searched, files below such a folder are skipped too.
            if (item.directory || path.find(':') != std::string::npos) continue;
            SCOPED_TRACE(path);
            std::string source_path = path;
            // The manifest separates with '/', the report with '\': top/big.bin has to become
            // top\big.bin before it is looked up among the failures.
            std::replace(source_path.begin(), source_path.end(), '/', '\\');
            // A file is either reported and absent, or not reported and equal to its fixture. A
            // short or altered file that the report does not name fails here.
            if (failed.count(source_path))
                EXPECT_FALSE(exists(target + "/" + path));
            else
                EXPECT_EQ(read_file(target + "/" + path), read_file(fixture_path("tree/" + path)));
        }
    }
}

// A full target with the question answered Cancel ends the copy: the partial
// file goes, and what was not reached is told, in both modes.
TEST(full_target, ends_the_copy_and_tells_what_was_not_reached) {
    mounted_image image("tree_1k.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern}) {
        SCOPED_TRACE(mode == program_mode::modern ? "modern" : "classic");
        std::vector<dir_entry> entries{item_at(image.volume(), "top/small.txt"), item_at(image.volume(), "top/big.bin"),
                                       item_at(image.volume(), "top/epoch.txt"),
                                       item_at(image.volume(), "top/empty.txt")};
        const std::string target = fresh_target_folder("full_target");
        scripted_target_files files(mode);
        // small.txt's one write, then big.bin's second chunk finds the target full.
        // One writer, so that the writes come in list order.
        files.fail_write(3, win32::error_disk_full);
        recording_dialog dialog;
        dialog.retry_answers = {retry_answer::cancel};
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{mode, 1});
        ASSERT_TRUE(run_to_end(job));
        ASSERT_EQ(dialog.retry_questions.size(), 1u);
        EXPECT_EQ(names_in(target), std::vector<std::string>{"small.txt"}) << "no partial file keeps its name";
        // The reason for the early end is the very text of the question that was answered with
        // cancel.
        EXPECT_EQ(job.report().early_end(), dialog.retry_questions[0]);
        std::vector<std::string> not_reached;
        for (const report_item& item : job.report().items())
            if (item.outcome == report_outcome::not_reached) not_reached.push_back(item.source_path);
        // empty.txt has no bytes to store, yet it is not tried either: the cancel ends the whole
        // copy. small.txt was complete and big.bin counts as failed, so neither belongs in this
        // list.
        EXPECT_EQ(not_reached, (std::vector<std::string>{"epoch.txt", "empty.txt"}));
        EXPECT_EQ(job.report().count(report_outcome::failed), 1u);
    }
}

// A name the target refuses ends a classic copy there: told, with the items not reached.
TEST(refused_name, ends_a_classic_copy_and_tells_what_was_not_reached) {
    mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "top/small.txt"), item_at(image.volume(), "top/epoch.txt"),
                                   item_at(image.volume(), "top/empty.txt")};
    const std::string target = fresh_target_folder("refused_name");
    scripted_target_files files;
    // 123 is the code Windows gives for a name it does not accept. Because it is scripted, the
    // case also runs on hosts that would take the name.
    constexpr std::uint32_t error_invalid_name = 123;
    files.fail_create("epoch.txt", error_invalid_name);
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_EQ(names_in(target), std::vector<std::string>{"small.txt"});
    // No question leads to this end, so the report carries the error text as its reason. small.txt
    // arrived and has no entry; the failed item comes first, then the one that was not started.
    EXPECT_EQ(job.report().early_end(), dialog.errors[0]);
    ASSERT_EQ(job.report().items().size(), 2u);
    EXPECT_EQ(job.report().items()[0].outcome, report_outcome::failed);
    EXPECT_EQ(job.report().items()[0].source_path, "epoch.txt");
    EXPECT_EQ(job.report().items()[1].outcome, report_outcome::not_reached);
    EXPECT_EQ(job.report().items()[1].source_path, "empty.txt");
}

}  // namespace
