// What is in the target before a copy and must stay as it is: links there are
// never written through (a folder link is a name that meets, in modern mode
// renamed, in classic mode not copied), and a file that is replaced keeps its
// bytes until the new ones are all there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "tests/copy/copy_test_support.h"

namespace {

using namespace copy_test;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A symbolic link made by the host, as another program or user would plant it;
// under Wine the host's ln makes it, and Wine shows it as a reparse point.
void plant_link(const std::string& target, const std::string& link) {
#ifdef _WIN32
    auto host = [](std::string path) {
        if (path.size() > 1 && path[1] == ':') path = path.substr(2);
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    };
    std::string command = "/bin/sh -c \"ln -sfn '" + host(target) + "' '" + host(link) + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine gives no exit code for a host program: the link is waited for.
    for (int waited = 0; waited < 10000 && !exists(link); waited += 50) Sleep(50);
#else
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
#endif
    ASSERT_TRUE(exists(link)) << "no link " << link;
}

TEST(target_links, are_never_followed_and_what_they_lead_to_stays_as_it_was) {
    mounted_image image("tree_1k.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern}) {
        const std::string name = mode == program_mode::modern ? "modern" : "classic";
        SCOPED_TRACE(name);
        const std::string target = fresh_target_folder("target_links_" + name);
        const std::string outside = fresh_target_folder("target_links_outside_" + name);
        write_file(outside + "/victim", "the user's own\n");
        plant_link(outside, target + "/answers");
        plant_link(outside + "/victim", target + "/f2");

        std::vector<dir_entry> entries{item_at(image.volume(), "answers"), item_at(image.volume(), "answers/f2")};
        host_target_files files(mode);
        recording_dialog dialog;
        dialog.overwrite_answers = {overwrite_answer::yes_to_all};
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{mode});
        ASSERT_TRUE(run_to_end(job));

        EXPECT_EQ(names_in(outside), std::vector<std::string>{"victim"}) << "a copy wrote through a link";
        EXPECT_EQ(read_file(outside + "/victim"), "the user's own\n");
        if (mode == program_mode::modern) {
            EXPECT_EQ(read_file(target + "/answers (2)/f1"), "new content of f1\n");
            ASSERT_GE(job.report().items().size(), 1u);
            EXPECT_EQ(job.report().items()[0].outcome, report_outcome::renamed);
            EXPECT_TRUE(contains(job.report().items()[0].detail, "a link in the target, which a copy never follows"))
                << job.report().items()[0].detail;
        } else {
            ASSERT_GE(dialog.errors.size(), 1u);
            EXPECT_TRUE(contains(dialog.errors[0], "is a link in the target folder, which a copy never follows"))
                << dialog.errors[0];
            EXPECT_EQ(job.report().items()[0].outcome, report_outcome::failed);
            EXPECT_EQ(job.report().early_end(), "") << "the copy goes on";
        }
#ifndef _WIN32
        // Wine shows a link to a file as a plain file: there the replacement's
        // rename puts the new file in the link's place, which the lines above check.
        EXPECT_EQ(job.report().items().size(), 2u);
        if (mode == program_mode::modern) EXPECT_EQ(read_file(target + "/f2 (2)"), "new content of f2\n");
#endif
    }
}

// A replaced file is written beside the old one and takes its place only when
// complete: a source that cannot be read leaves the user's file as it was, and
// no temporary file stays behind.
TEST(replaced_files, keep_their_bytes_when_the_new_ones_cannot_be_read) {
    mounted_image image("hostile.img");
    for (const program_mode mode : {program_mode::classic, program_mode::modern}) {
        SCOPED_TRACE(mode == program_mode::modern ? "modern" : "classic");
        const std::string target = fresh_target_folder("replaced_files");
        write_file(target + "/bad.bin", "the user's own\n");
        write_file(target + "/plain.txt", "old\n");
        std::vector<dir_entry> entries{item_at(image.volume(), "damaged/bad.bin"),
                                       item_at(image.volume(), "mended/plain.txt")};
        host_target_files files(mode);
        recording_dialog dialog;
        dialog.overwrite_answers = {overwrite_answer::yes_to_all};
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{mode});
        ASSERT_TRUE(run_to_end(job));

        ASSERT_EQ(dialog.errors.size(), 1u);
        EXPECT_TRUE(contains(dialog.errors[0], "occured while reading file 'bad.bin'.")) << dialog.errors[0];
        EXPECT_EQ(read_file(target + "/bad.bin"), "the user's own\n");
        EXPECT_EQ(read_file(target + "/plain.txt"), "plain.txt\n") << "a file read whole replaces the old one";
        EXPECT_EQ(names_in(target), (std::vector<std::string>{"bad.bin", "plain.txt"}));
    }
}

// Classic Yes to All: a file this copy wrote is never replaced by a later one
// whose name Windows takes for the same (case and a trailing dot under Wine and
// Windows, ':' written as '_' everywhere); the later one is reported and not
// copied. A file that was there before the copy is replaced, as ever.
TEST(classic_yes_to_all, never_replaces_a_file_this_copy_wrote) {
    mounted_image image("meeting_1k.img");
    const std::string target = fresh_target_folder("classic_meeting_names");
    write_file(target + "/notes", "old notes\n");
    std::vector<dir_entry> entries{item_at(image.volume(), "names")};
    host_target_files files(program_mode::classic);
    recording_dialog dialog;
    dialog.overwrite_answers = {overwrite_answer::yes_to_all};
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

#ifdef _WIN32
    const std::size_t meeting_pairs = 3;
#else
    const std::size_t meeting_pairs = 1;
#endif
    ASSERT_EQ(dialog.errors.size(), meeting_pairs);
    for (const std::string& error : dialog.errors) EXPECT_TRUE(contains(error, "written before by this copy")) << error;
    EXPECT_EQ(job.report().count(report_outcome::failed), meeting_pairs);
    // The name holds the whole of the file that came first, never the later one's bytes.
    std::string refused_colon;
    for (const std::string& error : dialog.errors)
        for (const char* name : {"a:b", "a_b"})
            if (contains(error, std::string("names\\") + name + "' was not copied")) refused_colon = name;
    ASSERT_NE(refused_colon, "") << "the names that meet in every mode were both copied";
    EXPECT_EQ(read_file(target + "/names/a_b"), refused_colon == "a:b" ? "second colon\n" : "first colon\n");
    EXPECT_NE(read_file(target + "/names/notes"), "old notes\n") << "a file from before the copy is replaced";
#ifdef _WIN32
    EXPECT_EQ(names_in(target + "/names").size(), 3u);
#else
    EXPECT_EQ(names_in(target + "/names").size(), 5u);
#endif
}

}  // namespace
