// A file system that needs nothing of the program but its registration: the
// console tool lists, shows and copies it, and the views' model finds, lists
// and describes its items, all through the volume interface.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cli/cli_session.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "tests/cli/memory_file_system.h"
#include "tests/ext2/memory_device.h"
#include "tests/support/test_env.h"
#include "views/attributes_text.h"
#include "views/disk_scan.h"
#include "views/file_system_mounts.h"
#include "views/item_list_rows.h"
#include "views/item_path.h"
#include "views/item_properties.h"
#include "views/kind_names.h"

namespace {

// Starts the console paths below and also names the folder that copy makes in its target.
const std::string label = "Harddisk0_Partition1";

std::string text_of(std::FILE* file) {
    std::string text;
    // The stream was just written and stands at its end; without going back to the start nothing
    // would be read.
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value: a missing file is
    // recorded as a failure and gives an empty string.
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of a console command on a drive holding the memory file system,
// registered after the mode's own file systems, as a front end would.
struct console_run {
    int code = -1;
    std::string out;
    std::string err;
};

console_run run_console(const std::vector<std::string>& command) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    console_run run;
    {
        // The inner block destroys the session before the streams it was given are read and
        // closed.
        cli_session session(std::make_unique<memory_device>(memory_file_system_image()), program_mode::modern, out, err);
        // Must come before the command runs, or the partition's magic would have no file system to
        // recognise it.
        session.mounts().add(memory_file_system_registration());
        const command_row* row = find_command(command.front());
        EXPECT_NE(row, nullptr);
        run.code = row->run(session, {command.begin() + 1, command.end()});
        session.flush();
    }
    // Temporary files vanish when closed, so both are read first.
    run.out = text_of(out);
    run.err = text_of(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

// For readme the line starts with "5:261" and ends with 300, 1680000000 and the name. The name
// goes in unescaped, which holds only for names without tabs, line ends or backslashes, as in the
// sample tree.
std::string tsv_line(const memory_node& node) {
    const volume_item& i = node.item;
    EXPECT_EQ(i.id.high, memory_volume::subvolume);
    // Both halves, as a Btrfs item's subvolume and inode number.
    return "5:" + std::to_string(i.id.low) + "\t" + kind_name(i.kind) + "\t" + attributes_text(i.mode) + "\t" +
           std::to_string(i.size) + "\t" + std::to_string(i.mtime.seconds) + "\t" + i.name + "\n";
}

TEST(memory_file_system, the_console_tool_lists_its_folders_and_shows_its_files) {
    const auto tree = sample_memory_tree();
    const console_run root = run_console({"ls", "--tsv", label});
    EXPECT_EQ(root.code, 0) << root.err;
    std::string expected;
    // The tree's own order is expected, not a sorted one: docs comes last, after "to notes".
    for (std::uint64_t n : tree.at(256).children) expected += tsv_line(tree.at(n));
    EXPECT_EQ(root.out, expected);
    // The warning goes to the error stream, so the output above can be compared whole.
    EXPECT_NE(root.err.find(label + ": read from memory"), std::string::npos) << "the volume's warning: " << root.err;

    const console_run docs = run_console({"ls", "--tsv", label + "/docs"});
    EXPECT_EQ(docs.out, tsv_line(tree.at(261)) + tsv_line(tree.at(262)));

    const console_run cat = run_console({"cat", label + "/docs/readme"});
    EXPECT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(cat.out, tree.at(261).data);

    const console_run missing = run_console({"cat", label + "/docs/nothing"});
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.err.find("No such item"), std::string::npos) << missing.err;
}

TEST(memory_file_system, the_console_tool_copies_it_with_its_data_and_holes) {
    const auto tree = sample_memory_tree();
    const std::filesystem::path target = test_env::tmp_dir() + "/memory_file_system_copy";
    // Files left by an earlier run could otherwise satisfy the checks below, the more so as the
    // copy is told to overwrite none.
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target);
    const console_run copy = run_console({"copy", "--overwrite=none", target.string(), label});
    EXPECT_EQ(copy.code, exit_copied_with_changes) << "a link left out: " << copy.out << copy.err;
    const std::filesystem::path copied = target / label;
    EXPECT_EQ(file_bytes(copied / "notes.txt"), tree.at(257).data);
    EXPECT_EQ(file_bytes(copied / "sparse.bin"), tree.at(258).data);
    EXPECT_EQ(file_bytes(copied / "docs" / "readme"), tree.at(261).data);
    // Their times as the volume gives them: 1600000000 and 1680000000.
    const auto apart = std::filesystem::last_write_time(copied / "docs" / "readme") -
                       std::filesystem::last_write_time(copied / "notes.txt");
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(apart).count(), 80000000);
#ifndef _WIN32
    struct stat copied_sparse {};
    ASSERT_EQ(::stat((copied / "sparse.bin").c_str(), &copied_sparse), 0);
    // st_blocks counts units of 512 bytes. The file is 1 MiB long with 8 KiB of data, so staying
    // under 512 KiB shows that the hole was not written out as zeros.
    EXPECT_LT(copied_sparse.st_blocks * 512, 1 << 19) << "the hole the volume told is kept";
#endif
    // Counts readme and the file whose name holds the byte 0xFC; how the host spells that second
    // name is left open.
    std::size_t in_docs = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(copied / "docs")) ++in_docs;
    EXPECT_EQ(in_docs, 2u);
    EXPECT_FALSE(std::filesystem::exists(copied / "to notes")) << "a link is left out";
    EXPECT_NE(copy.err.find(label + "\\to notes: a link to 'docs/../notes.txt'"), std::string::npos)
        << "with its target, as the volume reads it:\n" << copy.err;
}

TEST(memory_file_system, the_views_model_finds_lists_and_describes_its_items) {
    // Declared before the disks and volumes, the drive is destroyed after them, so what they may
    // hold of it stays valid.
    memory_device drive(memory_file_system_image());
    mount_registry mounts = file_system_mounts(program_mode::modern);
    mounts.add(memory_file_system_registration());
    disk_list disks;
    volume_list volumes;
    std::vector<std::string> reports;
    const error_report report = [&](const std::string& text) { reports.push_back(text); };
    // The order matters: this fills disks, from which scan_partitions then makes the volumes.
    scan_disks(drive, view_policy_for(program_mode::modern), mounts.factory(), disks, report);
    scan_partitions(disks, volumes, report);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(reports.empty()) << reports.front();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].label, label);
    EXPECT_EQ(volumes[0].volume->facts().kind, "memfs");

    const dir_entry readme = resolve_item_path(volumes, label + "/docs/readme");
    // The outer parentheses are needed because the macro would take the comma inside the braces as
    // one between its arguments.
    EXPECT_EQ(readme.item.id, (item_id{memory_volume::subvolume, 261}));
    EXPECT_EQ(readme.kind, item_kind::regular_file);
    EXPECT_EQ(readme.location, label + "/docs/");
    const file_properties page = file_properties_of(readme, view_policy_for(program_mode::modern));
    EXPECT_EQ(page.size, "300");
    EXPECT_EQ(page.inode, "5:261");
    // notes.txt is a file, so a path cannot lead through it.
    EXPECT_THROW(resolve_item_path(volumes, label + "/notes.txt/x"), item_path_error);

    list_rows rows;
    // A default item_id asks for the volume's root: the rows are checked against the children of
    // node 256.
    ASSERT_TRUE(fill_directory_rows(rows, *volumes[0].volume, 0, item_id{}));
    const auto tree = sample_memory_tree();
    // Stops the test on a mismatch, since the loop uses the row number as an index into the
    // children.
    ASSERT_EQ(rows.size(), tree.at(256).children.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const volume_item& expected = tree.at(tree.at(256).children[r]).item;
        EXPECT_EQ(rows[r].id, expected.id);
        EXPECT_EQ(rows[r].name, expected.name);
        EXPECT_EQ(rows[r].size, expected.size);
        EXPECT_EQ(rows[r].kind, expected.kind);
    }
}

TEST(memory_file_system, classic_mode_mounts_ext2_alone) {
    // The classic registry tries nothing else: the partition is refused in ext2's words.
    memory_device drive(memory_file_system_image());
    // The memory file system is not added to the registry here, and past its magic the image is
    // all zeros, so no ext2 superblock is found and one report is due.
    disk_list disks;
    std::vector<std::string> reports;
    scan_disks(drive, view_policy_for(program_mode::classic), file_system_mounts(program_mode::classic).factory(), disks,
               [&](const std::string& text) { reports.push_back(text); });
    ASSERT_EQ(reports.size(), 1u);
    // Matched letter for letter against the scan's message, its spelling included.
    EXPECT_NE(reports[0].find("occured while scaning disks."), std::string::npos) << reports[0];
    EXPECT_EQ(file_system_mounts(program_mode::classic).file_systems().size(), 1u);
}

}  // namespace
