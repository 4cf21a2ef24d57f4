// Modern copies out of the modern fixture image: Unicode names and folders, a
// long path, refused characters, names that meet in one target folder with each
// overwrite answer, names that cannot be made, the kinds left out and folder
// times; and what a classic copy still does with the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "copy/skipped_kinds.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/host_file_time.h"
#include "tests/copy/scripted_target_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace copy_test;

// Searching backwards from position 0 can match at the very start alone, so the rest of the text
// is not scanned.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Windows compares names without case; the file systems of POSIX hosts do not.
constexpr bool names_meet_without_case =
#ifdef _WIN32
    true;
#else
    false;
#endif

#ifdef _WIN32
// The expectations for names read in the ANSI code page are written for 1252,
// the code page of Wine's default locale and of western Windows.
bool ansi_is_1252() { return GetACP() == 1252; }
#endif

// Keeps what a test examines after copy_items has returned, when the image and the job are gone.
// Scripted overwrite answers must be put into the dialog before the copy.
struct copy_run {
    recording_dialog dialog;
    std::vector<dir_entry> entries;
    std::uint64_t total_bytes = 0;
    skipped_kinds skipped;
};

// Copies the items (paths on the image) into the folder in the given mode,
// through the host's file system unless the test gives one.
void copy_items(copy_run& run, const std::vector<std::string>& items, const std::string& folder, program_mode mode,
                const char* image_name = "modern.img", target_file_system* through = nullptr) {
    // The image lives until the end of this function, so it outlasts the job that reads from it
    // through the lookup.
    mounted_image image(image_name);
    for (const std::string& item : items) run.entries.push_back(item_at(image.volume(), item));
    host_target_files host(mode);
    // A file system passed in replaces the host's entirely, so the caller must build it for the
    // same mode as the one given here.
    target_file_system& files = through ? *through : host;
    copy_job job(run.entries, folder, run.dialog, image.lookup(), files, copy_options{mode});
    // A failed assertion leaves copy_items but not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(run_to_end(job));
    EXPECT_EQ(run.dialog.closes, 1);
    EXPECT_EQ(run.dialog.unexpected_questions, 0);
    run.skipped = job.skipped();
}

// Takes a copy, so expectations can be written in any order and still be compared, element by
// element, with a folder's listing.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(modern_names, utf8_names_and_a_unicode_folder_round_trip) {
    const std::string folder = fresh_target_folder("modern_utf8") + "/Zielordner ä 日本 😀";
    // The folder with the Unicode name is made here, so the copy has to find an existing folder by
    // that name and not create one.
    std::filesystem::create_directory(utf8_path(folder));
    copy_run run;
    copy_items(run, {"utf8"}, folder, program_mode::modern);
    EXPECT_EQ(run.dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(run.dialog.notes, std::vector<std::string>{});

    EXPECT_EQ(names_in(folder + "/utf8"), sorted({"Müller.txt", "日本語.txt", "emoji 😀.txt", "Ordner ä"}));
    EXPECT_EQ(read_file(folder + "/utf8/Müller.txt"), "müller\n");
    EXPECT_EQ(read_file(folder + "/utf8/日本語.txt"), "nihongo\n");
    EXPECT_EQ(read_file(folder + "/utf8/emoji 😀.txt"), "emoji\n");
    EXPECT_EQ(read_file(folder + "/utf8/Ordner ä/inside.txt"), "inside\n");
    // The first item told is the selected folder, since directories are made before files are
    // copied. engine_path gives the path in the form the copy's own texts use.
    EXPECT_EQ(run.dialog.items.front(), "Creating directory '" + engine_path(folder, "utf8") + "'")
        << "texts name the targets in UTF-8";
}

TEST(modern_names, refused_characters_are_mapped_by_one_table) {
    struct row {
        const char* volume_name;
        const char* target_name;
    };
    // Three rules show in the rows: a refused character becomes "_" one for one, a trailing dot or
    // space does too, and a reserved device name gets "_" before its extension, so con.txt becomes
    // con_.txt. The bytes C2 B9 are a superscript one, which Windows also reserves after COM.
    const row rows[] = {
        {"what?.txt", "what_.txt"},
        {"a<b>c|d\"e*f.txt", "a_b_c_d_e_f.txt"},
        {"ctl\001x", "ctl_x"},
        {"dot.", "dot_"},
        {"space ", "space_"},
        {"con.txt", "con_.txt"},
        {"COM\xC2\xB9.txt", "COM\xC2\xB9_.txt"},
        {"colon:name", "colon_name"},
    };
    const std::string folder = fresh_target_folder("modern_refused");
    copy_run run;
    copy_items(run, {"refused"}, folder, program_mode::modern);
    EXPECT_EQ(run.dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(run.dialog.notes, std::vector<std::string>{});
    std::vector<std::string> expected;
    for (const row& r : rows) {
        SCOPED_TRACE(r.volume_name);
        expected.push_back(r.target_name);
        // The content of a fixture file is its name on the volume plus a newline. Reading it back
        // proves which source landed under the mapped name, which a listing alone could not.
        EXPECT_EQ(read_file(folder + "/refused/" + r.target_name), std::string(r.volume_name) + "\n");
    }
    EXPECT_EQ(names_in(folder + "/refused"), sorted(expected));
}

TEST(modern_names, a_path_of_more_than_300_characters_is_made) {
    const std::string folder = fresh_target_folder("modern_long");
    copy_run run;
    copy_items(run, {"long"}, folder, program_mode::modern);
    EXPECT_EQ(run.dialog.errors, std::vector<std::string>{});
    std::string path = folder + "/long";
    for (int i = 1; i <= 6; ++i) path += "/segmentsegmentsegmentsegmentsegmentsegmentsegment_" + std::to_string(i);
    path += "/bottom.txt";
    // Guards the test itself: with a shorter path the read below would pass without showing
    // anything about paths beyond the classic Windows limit of 260 characters.
    ASSERT_GT(std::filesystem::absolute(utf8_path(path)).u8string().size(), 300u);
    EXPECT_EQ(read_file(path), "far down\n");
}

TEST(modern_names, a_name_that_is_not_utf8_is_read_as_the_ansi_calls_read_it) {
    const std::string folder = fresh_target_folder("modern_nonutf8");
    // A folder given in the ANSI code page is taken the same way.
    const std::string ansi_folder = folder + "/Ordner_\xE4";
#ifdef _WIN32
    if (!ansi_is_1252()) GTEST_SKIP() << "expectations written for code page 1252";
    std::filesystem::create_directory(utf8_path(folder + "/Ordner_ä"));
    const std::string landed = folder + "/Ordner_ä";
    // The bytes on the volume are the ones in the POSIX branch. In code page 1252 E9 is é, which
    // is C3 A9 in UTF-8, and a lone C3 is Ã, which is C3 83.
    const std::vector<std::string> names = {"caf\xC3\xA9.txt", "\xC3\x83(bad"};
#else
    std::filesystem::create_directory(ansi_folder);
    const std::string landed = ansi_folder;
    // POSIX names are plain bytes, so they are expected unchanged. E9 before a dot and C3 before a
    // parenthesis are both invalid UTF-8, which makes the copy treat the names as not UTF-8.
    const std::vector<std::string> names = {"caf\xE9.txt", "\xC3(bad"};
#endif
    copy_run run;
    // The folder is passed with its raw E4 byte on both hosts; landed is where that byte must
    // lead.
    copy_items(run, {"nonutf8"}, ansi_folder, program_mode::modern);
    EXPECT_EQ(run.dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(names_in(landed + "/nonutf8"), sorted(names));
    EXPECT_EQ(read_file(landed + "/nonutf8/" + names[0]), "latin1\n");
    EXPECT_EQ(read_file(landed + "/nonutf8/" + names[1]), "broken\n");
}

// Two names of one folder that meet in the target, once mapped ("a:b.txt" and
// "a_b.txt") or, on Windows, once compared without case.
struct meeting_case {
    const char* description;
    // Chooses the pair of source files: two names that differ in case, or two that become equal
    // once mapped.
    bool without_case;
    std::map<std::string, std::string> existing;  // target name -> content, before the copy
    // Given in the order of the questions. The count must match exactly, as a leftover answer
    // fails the test.
    std::vector<overwrite_answer> answers;
    // The names as the copy wanted to write them, not as the folder keeps them: with INDEX.HTML
    // there before, the question is about Index.html.
    std::vector<std::string> asked;
    std::map<std::string, std::string> after;  // every target name -> content, after the copy
    // One note is expected for each distinct name made, and none where the second file was not
    // written.
    std::size_t notes;
};

// GoogleTest finds this through the type's namespace and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const meeting_case& c, std::ostream* out) { *out << c.description; }

class names_that_meet : public testing::TestWithParam<meeting_case> {};

TEST_P(names_that_meet, get_a_distinct_name_unless_the_target_was_there_before) {
    const meeting_case& c = GetParam();
    // Where the host's names differ in case, a file system that ignores case stands in.
    scripted_target_files folding(program_mode::modern);
    folding.ignore_case();
    target_file_system* through = c.without_case && !names_meet_without_case ? &folding : nullptr;
    const std::string folder = fresh_target_folder(std::string("meet_") + c.description);
    for (const auto& [name, content] : c.existing) write_file(folder + "/" + name, content);
    copy_run run;
    run.dialog.overwrite_answers.assign(c.answers.begin(), c.answers.end());
    // The order matters: the first item gets the plain name and the second has to give way.
    const std::vector<std::string> items = c.without_case
                                               ? std::vector<std::string>{"cases/Index.html", "cases/index.html"}
                                               : std::vector<std::string>{"mapped/a:b.txt", "mapped/a_b.txt"};
    copy_items(run, items, folder, program_mode::modern, "modern.img", through);

    std::vector<std::string> asked;
    for (const std::string& name : c.asked) asked.push_back(engine_path(folder, name));
    EXPECT_EQ(run.dialog.overwrite_questions, asked);
    EXPECT_TRUE(run.dialog.overwrite_answers.empty()) << "every answer is used";
    EXPECT_EQ(run.dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(run.dialog.notes.size(), c.notes);
    std::vector<std::string> names;
    for (const auto& [name, content] : c.after) {
        SCOPED_TRACE(name);
        names.push_back(name);
        // The content tells apart the old file, the first source and the second, so a wrong
        // overwrite shows even when the names are right.
        EXPECT_EQ(read_file(folder + "/" + name), content);
    }
    // Compares the full set of names, so an extra file left in the folder fails as well.
    EXPECT_EQ(names_in(folder), sorted(names));
}

// These are the contents of the fixture files, each naming its own source, so they must match the
// image byte for byte.
const std::string first_mapped = "first a:b.txt\n";
const std::string second_mapped = "second a_b.txt\n";
const std::string first_cased = "first Index.html\n";
const std::string second_cased = "second index.html\n";
constexpr overwrite_answer yes = overwrite_answer::yes;
constexpr overwrite_answer yes_to_all = overwrite_answer::yes_to_all;
constexpr overwrite_answer no = overwrite_answer::no;
constexpr overwrite_answer no_to_all = overwrite_answer::no_to_all;
constexpr overwrite_answer abort_copy = overwrite_answer::abort;

// Take mapped_yes: a_b.txt was there before, so the copy asks, and yes replaces it with the first
// file. The second file then meets a target this copy wrote, so it gets "a_b (2).txt" and a note
// without a question. After no, the old file still stands, so the second file meets a target from
// before the copy and is asked about in turn.
const meeting_case meeting_cases[] = {
    {"mapped_into_an_empty_folder", false, {}, {}, {}, {{"a_b.txt", first_mapped}, {"a_b (2).txt", second_mapped}}, 1},
    {"mapped_yes",
     false,
     {{"a_b.txt", "old\n"}},
     {yes},
     {"a_b.txt"},
     {{"a_b.txt", first_mapped}, {"a_b (2).txt", second_mapped}},
     1},
    {"mapped_yes_to_all",
     false,
     {{"a_b.txt", "old\n"}},
     {yes_to_all},
     {"a_b.txt"},
     {{"a_b.txt", first_mapped}, {"a_b (2).txt", second_mapped}},
     1},
    {"mapped_no_asks_again_for_the_second",
     false,
     {{"a_b.txt", "old\n"}},
     {no, no},
     {"a_b.txt", "a_b.txt"},
     {{"a_b.txt", "old\n"}},
     0},
    {"mapped_no_to_all", false, {{"a_b.txt", "old\n"}}, {no_to_all}, {"a_b.txt"}, {{"a_b.txt", "old\n"}}, 0},
    {"mapped_abort", false, {{"a_b.txt", "old\n"}}, {abort_copy}, {"a_b.txt"}, {{"a_b.txt", "old\n"}}, 0},
    {"mapped_a_distinct_name_there_before_is_asked_about",
     false,
     {{"a_b.txt", "old\n"}, {"a_b (2).txt", "old 2\n"}},
     {yes, yes},
     {"a_b.txt", "a_b (2).txt"},
     {{"a_b.txt", first_mapped}, {"a_b (2).txt", second_mapped}},
     1},
    {"case_into_an_empty_folder", true, {}, {}, {}, {{"Index.html", first_cased}, {"index (2).html", second_cased}}, 1},
    // A replaced target keeps the name it had; the second name meets it all the same.
    {"case_yes",
     true,
     {{"INDEX.HTML", "old\n"}},
     {yes},
     {"Index.html"},
     {{"INDEX.HTML", first_cased}, {"index (2).html", second_cased}},
     1},
    {"case_yes_to_all",
     true,
     {{"INDEX.HTML", "old\n"}},
     {yes_to_all},
     {"Index.html"},
     {{"INDEX.HTML", first_cased}, {"index (2).html", second_cased}},
     1},
    {"case_no_asks_again_for_the_second",
     true,
     {{"INDEX.HTML", "old\n"}},
     {no, no},
     {"Index.html", "index.html"},
     {{"INDEX.HTML", "old\n"}},
     0},
    {"case_no_to_all", true, {{"INDEX.HTML", "old\n"}}, {no_to_all}, {"Index.html"}, {{"INDEX.HTML", "old\n"}}, 0},
    {"case_abort", true, {{"INDEX.HTML", "old\n"}}, {abort_copy}, {"Index.html"}, {{"INDEX.HTML", "old\n"}}, 0},
};

INSTANTIATE_TEST_SUITE_P(answers, names_that_meet, testing::ValuesIn(meeting_cases),
                         [](const testing::TestParamInfo<meeting_case>& info) {
                             // Test names are built from this text, and meeting rows also name
                             // their target folder after it, so two rows must not share a
                             // description.
                             return std::string(info.param.description);
                         });

// A folder the copy makes holds two names that map to one: whichever writer
// comes first, the first in list order keeps the name and the second takes a
// distinct one. (The folder's longest pair has no room for a distinct name,
// and fails on its own.)
TEST(names_that_meet_in_a_tree, mapped_names_in_a_folder_the_copy_made_get_distinct_names) {
    const std::string folder = fresh_target_folder("meet_mapped_tree");
    copy_run run;
    copy_items(run, {"mapped"}, folder, program_mode::modern);
    // Errors are expected here for the long pair, so the list is not required to be empty; it is
    // just searched for the pair under test.
    for (const std::string& error : run.dialog.errors) EXPECT_EQ(error.find("a_b"), std::string::npos) << error;
    EXPECT_EQ(read_file(folder + "/mapped/a_b.txt"), first_mapped);
    EXPECT_EQ(read_file(folder + "/mapped/a_b (2).txt"), second_mapped);
}

TEST(names_that_meet_in_a_tree, folders_and_files_of_one_folder_get_distinct_names) {
    const std::string folder = fresh_target_folder("meet_tree");
    copy_run run;
    copy_items(run, {"cases"}, folder, program_mode::modern);
    EXPECT_EQ(run.dialog.errors, std::vector<std::string>{});
    std::map<std::string, listed_item> listed;
    // The third field is set to 0 on both sides, leaving kind and size to be compared.
    for (const auto& [path, item] : list_tree(folder + "/cases")) listed[path] = {item.directory, item.size, 0};
    // Where names meet without case, the second of each pair takes a distinct name.
    const auto second = [](const std::string& distinct, const std::string& own) {
        return names_meet_without_case ? distinct : own;
    };
    // The sizes identify the files: "first Index.html" with its newline is 17 bytes, "second
    // index.html" 18. A folder that takes a distinct name carries its content along, so two ends
    // up in "docs (2)". README and Readme meet although one is a folder and the other a file.
    EXPECT_EQ(listed, (std::map<std::string, listed_item>{
                          {"Index.html", {false, 17, 0}},
                          {second("index (2).html", "index.html"), {false, 18, 0}},
                          {"Docs", {true, 0, 0}},
                          {"Docs/one", {false, 4, 0}},
                          {second("docs (2)", "docs"), {true, 0, 0}},
                          {second("docs (2)/two", "docs/two"), {false, 4, 0}},
                          {"README", {true, 0, 0}},
                          {second("Readme (2)", "Readme"), {false, 4, 0}},
                      }));
    if (names_meet_without_case) {
        // Three pairs meet: index.html, docs and Readme. The note on docs comes first because
        // directories are made before files.
        ASSERT_EQ(run.dialog.notes.size(), 3u);
        EXPECT_EQ(run.dialog.notes.front(), "The name of 'cases\\docs' meets '" + engine_path(folder, "cases/Docs") +
                                                "', written before by this copy; it is copied as '" +
                                                engine_path(folder, "cases/docs (2)") + "'.");
    } else {
        EXPECT_EQ(run.dialog.notes, std::vector<std::string>{}) << "names that differ stay apart";
    }
}

TEST(names_that_cannot_be_made, are_reported_and_passed_over_and_the_copy_goes_on) {
    const std::string folder = fresh_target_folder("cannot_be_made");
    // Where the directory goes a file stands, where the file goes a directory.
    std::filesystem::create_directory(utf8_path(folder + "/obstacles"));
    write_file(folder + "/obstacles/sub", "a file\n");
    std::filesystem::create_directory(utf8_path(folder + "/obstacles/plain"));
    // With one more character each long name is 255 long, the usual limit for a single name.
    // Adding " (2)" makes 259, so the first of the pair can be made and its distinct name cannot.
    const std::string l254(254, 'L');
    copy_run run;
    // The two long names meet once mapped, and the distinct name is too long to make.
    copy_items(run, {"obstacles", "mapped/" + l254 + ":", "mapped/" + l254 + "_", "kinds/plain.txt"}, folder,
               program_mode::modern);

    // Phase 2 makes the directories; phase 3 then takes the files in list order,
    // the selected ones before those found in the selected folder.
    ASSERT_EQ(run.dialog.errors.size(), 3u);
    // The text after "because: " comes from the system and varies by host, so just the fixed part
    // before it is compared.
    EXPECT_TRUE(starts_with(run.dialog.errors[0],
                            "Can't creat directory '" + engine_path(folder, "obstacles/sub") + "', because: "))
        << run.dialog.errors[0];
    const std::string creating = "Error 'Error occured while creating file, because: ";
    EXPECT_TRUE(starts_with(run.dialog.errors[1], creating)) << run.dialog.errors[1];
    // The name in the error is the distinct one that was tried, which shows that the second long
    // name did not overwrite the first.
    EXPECT_NE(run.dialog.errors[1].find("' occured while creating file '" + engine_path(folder, l254 + "_ (2)") + "'."),
              std::string::npos)
        << run.dialog.errors[1];
    EXPECT_TRUE(starts_with(run.dialog.errors[2], creating)) << run.dialog.errors[2];
    EXPECT_NE(
        run.dialog.errors[2].find("' occured while creating file '" + engine_path(folder, "obstacles/plain") + "'."),
        std::string::npos)
        << run.dialog.errors[2];
    EXPECT_EQ(run.dialog.notes, std::vector<std::string>{}) << "no distinct name was made";

    EXPECT_EQ(read_file(folder + "/obstacles/sub"), "a file\n");
    // The directory standing in the file's place must be neither replaced nor filled.
    EXPECT_EQ(names_in(folder + "/obstacles/plain"), std::vector<std::string>{});
    EXPECT_EQ(read_file(folder + "/obstacles/after.txt"), "after\n");
    EXPECT_EQ(read_file(folder + "/" + l254 + "_"), "first " + l254 + ":\n");
    EXPECT_EQ(read_file(folder + "/plain.txt"), "plain\n") << "the copy went on to the end";
}

TEST(hostile_names, stay_inside_their_folder_in_both_modes_alike) {
    // One tree per mode, filled by the loop and compared after it; index 0 is classic, index 1
    // modern.
    std::map<std::string, listed_item> trees[2];
    const program_mode modes[] = {program_mode::classic, program_mode::modern};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        const std::string folder = fresh_target_folder(std::string("hostile_names_") + (m ? "modern" : "classic"));
        copy_run run;
        copy_items(run, {"mended", "mended_empty"}, folder, modes[m], "hostile.img");
        EXPECT_EQ(run.dialog.errors.size(), 2u) << "the records named \".\" and \"..\" are damage";
        // The target folder is itself called "out", so it must be the single entry in its parent.
        EXPECT_EQ(names_in(folder + "/.."), std::vector<std::string>{"out"}) << "nothing lands outside the target";
        for (const auto& [path, item] : list_tree(folder)) trees[m][path] = {item.directory, item.size, 0};
    }
    EXPECT_EQ(trees[1], trees[0]);
    // Equality alone would also hold for two empty trees; the count rules that out.
    EXPECT_EQ(trees[1].size(), 14u);
}

TEST(skipped_kinds, are_counted_and_told_in_modern_mode_only) {
    const std::string modern_folder = fresh_target_folder("skipped_modern");
    copy_run modern;
    // kinds/link is selected by itself and also lies inside the selected folder, so a link is met
    // both as a selected item and during the walk.
    copy_items(modern, {"kinds", "kinds/link"}, modern_folder, program_mode::modern);
    skipped_kinds expected;
    expected.links = 2;
    expected.fifos = 1;
    expected.sockets = 1;
    expected.devices = 2;
    // A list of one also checks that the counts are reported once for the whole copy, not per
    // folder.
    EXPECT_EQ(modern.dialog.skipped, std::vector<skipped_kinds>{expected});
    EXPECT_EQ(skipped_kinds_text(modern.dialog.skipped.front()), "Not copied: 2 links, 1 fifo, 1 socket, 2 devices");
    EXPECT_EQ(names_in(modern_folder + "/kinds"), std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(modern.dialog.errors, std::vector<std::string>{});

    const std::string classic_folder = fresh_target_folder("skipped_classic");
    copy_run classic;
    copy_items(classic, {"kinds", "kinds/link"}, classic_folder, program_mode::classic);
    EXPECT_EQ(classic.dialog.skipped, std::vector<skipped_kinds>{}) << "neither counted nor reported";
    EXPECT_EQ(names_in(classic_folder + "/kinds"), std::vector<std::string>{"plain.txt"});
}

TEST(skipped_kinds_text, names_each_kind_with_a_count) {
    struct row {
        skipped_kinds counts;
        const char* text;
    };
    // The numbers stand in the order links, fifos, sockets, devices, unknown. A count of 0 is left
    // out, as with sockets in the last row, 1 takes the singular, and all zeros give an empty
    // text.
    const row rows[] = {
        {{}, ""},
        {{922, 0, 0, 0, 0}, "Not copied: 922 links"},
        {{1, 1, 1, 1, 1}, "Not copied: 1 link, 1 fifo, 1 socket, 1 device, 1 item of unknown kind"},
        {{0, 2, 0, 3, 2}, "Not copied: 2 fifos, 3 devices, 2 items of unknown kind"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(skipped_kinds_text(r.counts), r.text);
    }
}

TEST(folder_times, are_the_folders_own_in_modern_mode_and_the_copys_in_classic) {
    struct row {
        const char* path;
        std::int64_t mtime;
    };
    // Every level has a time of its own, so a time applied to the wrong folder shows. Making an
    // entry in a folder changes that folder's time, so a modern copy ends with these values only
    // if a folder's time is set after its content is in place.
    const row rows[] = {
        {"times", 1400000000}, {"times/a", 1300000000}, {"times/a/b", 1200000000}, {"times/a/b/f.txt", 1000000000}};
    const std::string modern_folder = fresh_target_folder("times_modern");
    copy_run modern;
    copy_items(modern, {"times"}, modern_folder, program_mode::modern);
    const std::string classic_folder = fresh_target_folder("times_classic");
    copy_run classic;
    copy_items(classic, {"times"}, classic_folder, program_mode::classic);
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(modification_time(modern_folder + "/" + r.path), r.mtime);
        // The closing slash matters: it matches f.txt but not the folder times/a/b. For the
        // folders the bound 1500000000 lies above the newest fixture time, 1400000000, so a folder
        // that took its source's time would fail.
        if (starts_with(r.path, "times/a/b/"))
            EXPECT_EQ(modification_time(classic_folder + "/" + r.path), r.mtime) << "files keep theirs";
        else
            EXPECT_GT(modification_time(classic_folder + "/" + r.path), 1500000000) << "made by this copy";
    }
}

TEST(classic_names, go_to_the_ansi_calls_as_bytes) {
#ifndef _WIN32
    GTEST_SKIP() << "no code page reads names on this host";
#else
    if (!ansi_is_1252()) GTEST_SKIP() << "expectations written for code page 1252";
    const std::string folder = fresh_target_folder("classic_utf8");
    copy_run run;
    // For example, ü is stored as C3 BC. Code page 1252 reads these bytes as Ã and ¼, which in
    // UTF-8 are C3 83 and C2 BC, so Müller.txt is expected with those four bytes after the M.
    copy_items(run, {"utf8"}, folder, program_mode::classic);
    EXPECT_EQ(run.dialog.errors, std::vector<std::string>{});
    // Each UTF-8 byte read as one character of code page 1252, written here in UTF-8.
    EXPECT_EQ(names_in(folder + "/utf8"),
              sorted({"M\xC3\x83\xC2\xBCller.txt",
                      "\xC3\xA6\xE2\x80\x94\xC2\xA5\xC3\xA6\xC5\x93\xC2\xAC\xC3\xA8"
                      "\xC2\xAA\xC5\xBE.txt",
                      "emoji \xC3\xB0\xC5\xB8\xCB\x9C\xE2\x82\xAC.txt", "Ordner \xC3\x83\xC2\xA4"}));
    // The content still holds ü as C3 BC: the code page affects names, while file data is copied
    // as it is.
    EXPECT_EQ(read_file(folder + "/utf8/M\xC3\x83\xC2\xBCller.txt"), "m\xC3\xBCller\n");

    // A refused character ends the copy at its name.
    const std::string refused = fresh_target_folder("classic_refused");
    copy_run ended;
    // plain.txt is selected after the refused name as a witness: had the copy gone on, it would
    // appear in the folder.
    copy_items(ended, {"refused/what?.txt", "kinds/plain.txt"}, refused, program_mode::classic);
    ASSERT_EQ(ended.dialog.errors.size(), 1u);
    EXPECT_TRUE(starts_with(ended.dialog.errors[0], "Error 'Error occured while creating file, because: "))
        << ended.dialog.errors[0];
    EXPECT_NE(ended.dialog.errors[0].find("' occured while creating file '" + engine_path(refused, "what?.txt") + "'."),
              std::string::npos);
    EXPECT_EQ(names_in(refused), std::vector<std::string>{}) << "nothing after it is copied";
#endif
}

}  // namespace
