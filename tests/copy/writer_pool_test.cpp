// The writers of a modern copy: their files against the source whatever their
// number, cancels and full disks at any moment leaving no partial file, and
// holes kept as holes on the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/host_allocation.h"
#include "tests/copy/scripted_target_files.h"

namespace {

using namespace copy_test;

constexpr std::int64_t one_mib = 1 << 20;

// What the manifest says of one file: its length in bytes and its time in whole seconds.
struct source_file {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
};

// The fixture's tree of 400 files, by path with '/'.
std::map<std::string, source_file> many_manifest() {
    std::map<std::string, source_file> files;
    std::ifstream in(utf8_path(fixture_path("many.manifest")));
    std::string line;
    // Each line holds size, time and path, parted by white space. The path is read with >>, so it
    // ends at the first blank: a path with a space in it would be cut short.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        source_file file;
        // Read as a floating-point number so that a time with a fraction is taken in whole; the
        // cast below then drops the fraction, and the comparison with the target is in whole
        // seconds.
        double mtime = 0;
        std::string path;
        fields >> file.size >> mtime >> path;
        file.mtime = static_cast<std::int64_t>(mtime);
        files[path] = file;
    }
    return files;
}

// Picks the top folders d0 to d7 as the entries to copy. The paths in the manifest start with
// these names, and so do the paths below the target folder.
std::vector<dir_entry> many_folders(ext2_volume& volume) {
    std::vector<dir_entry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back(item_at(volume, "d" + std::to_string(i)));
    return entries;
}

// Every file in the target is its source, byte for byte and with its time;
// every source file that is not there is in the report, failed or not reached,
// itself or its folder.
void expect_no_partial_file(const std::string& target, const copy_job& job, bool complete) {
    const auto manifest = many_manifest();
    // A manifest that could not be opened gives an empty map, and the loop over it would then
    // check nothing. The count stops that, and also catches two lines with the same path, since
    // the later one replaces the earlier.
    ASSERT_EQ(manifest.size(), 400u);
    std::set<std::string> reported;
    for (const report_item& item : job.report().items()) {
        // Only these two outcomes excuse a file's absence. An item with another outcome is left
        // out, so a file missing under it still fails the check below.
        if (item.outcome != report_outcome::not_reached && item.outcome != report_outcome::failed) continue;
        std::string path = item.source_path;
        // The report writes paths with backslashes, while the manifest and the target's listing
        // use '/'. Without the change no lookup would match below the top level.
        std::replace(path.begin(), path.end(), '\\', '/');
        reported.insert(path);
    }
    std::size_t arrived = 0;
    for (const auto& [path, item] : list_tree(target)) {
        if (item.directory) continue;
        SCOPED_TRACE(path);
        const auto found = manifest.find(path);
        // Has to be an ASSERT, because the iterator is dereferenced in the next lines. It leaves
        // this helper only; the calling test goes on.
        ASSERT_NE(found, manifest.end()) << "a file the source does not hold";
        EXPECT_EQ(item.size, found->second.size);
        EXPECT_EQ(item.mtime, found->second.mtime);
        EXPECT_EQ(read_file(target + "/" + path), read_file(fixture_path("many/" + path)));
        // Looks for the file's own path only. A reported folder above it is no contradiction,
        // since some of its files may have arrived before the copy ended.
        EXPECT_EQ(reported.count(path), 0u) << "arrived, and yet in the report";
        ++arrived;
    }
    // A cancel during the listing leaves folders unlisted: the folder stands for its files.
    const auto reported_with_folder = [&](const std::string& path) {
        // Tries the path itself and then each folder above it: for "d3/a/b" the lookups are
        // "d3/a/b", "d3/a" and "d3". When no '/' is left, rfind gives npos and the loop ends.
        for (std::size_t end = path.size(); end != std::string::npos; end = path.rfind('/', end - 1)) {
            if (reported.count(path.substr(0, end))) return true;
            // With a '/' at the very start, end becomes 0 and end - 1 would wrap to the largest
            // value. rfind would then search from the end of the path again and the loop would
            // never finish.
            if (end == 0) break;
        }
        return false;
    };
    for (const auto& [path, file] : manifest) {
        if (!exists(target + "/" + path)) {
            EXPECT_TRUE(reported_with_folder(path)) << path << ": neither there nor reported";
        }
    }
    if (complete) {
        // Each file counted was found in the manifest and listed paths are distinct, so equal
        // counts mean that no file is missing.
        EXPECT_EQ(arrived, manifest.size());
    }
}

TEST(writers, copy_every_file_whole_with_its_time_whatever_their_number) {
    // Mounted once for all rounds, so the later rounds read through a volume that has been used
    // before.
    mounted_image image("many_ext4.img", program_mode::modern);
    for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(jobs);
        std::vector<dir_entry> entries = many_folders(image.volume());
        // Each number of writers gets a target of its own, so files from one round cannot stand in
        // for files that the next failed to write.
        const std::string target = fresh_target_folder("writers_" + std::to_string(jobs));
        host_target_files files(program_mode::modern);
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern, jobs});
        ASSERT_TRUE(run_to_end(job));
        EXPECT_EQ(dialog.errors, std::vector<std::string>{});
        EXPECT_TRUE(job.report().empty());
        EXPECT_EQ(job.copied_bytes(), job.total_bytes());
        // back() on an empty vector is undefined, so the test must stop here if no position was
        // recorded.
        ASSERT_FALSE(dialog.positions.empty());
        EXPECT_EQ(dialog.positions.back(), progress_range);
        // Equal neighbours pass: the bar may stand still but must not go back.
        EXPECT_TRUE(std::is_sorted(dialog.positions.begin(), dialog.positions.end())) << "the bar only grows";
        expect_no_partial_file(target, job, true);
    }
}

// Eight writers read one volume at once: its inode table and index blocks
// through the shared cache, its data through the device, and, in a virtual
// machine's disk, through the container's tables.
TEST(writers, read_one_volume_at_once_through_every_layer) {
    for (const char* name : {"many_1k.img", "many_ext4.vhdx", "many_ext4.qcow2"}) {
        SCOPED_TRACE(name);
        mounted_image image(name, program_mode::modern);
        std::vector<dir_entry> entries = many_folders(image.volume());
        const std::string target = fresh_target_folder(std::string("writers_layers_") + name);
        host_target_files files(program_mode::modern);
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern, 8});
        ASSERT_TRUE(run_to_end(job));
        EXPECT_EQ(dialog.errors, std::vector<std::string>{});
        EXPECT_TRUE(job.report().empty());
        // Comparing the bytes matters most here: a block mixed up between two writers could leave
        // the size, the time and the report all correct.
        expect_no_partial_file(target, job, true);
    }
}

// A cancel during the k-th request to the dialog, or after a while from another
// thread, as the window's Cancel comes.
TEST(writers, a_cancel_at_any_moment_leaves_no_partial_file) {
    mounted_image image("many_ext4.img", program_mode::modern);
    struct cancel_case {
        int at_request;  // 0: by time instead
        int after_microseconds;
    };
    // The first seven cases cancel at a counted request, the others after a delay. {0, 0} cancels
    // straight after the start, with no sleep between.
    const cancel_case cases[] = {{1, 0},   {4, 0},   {12, 0},   {40, 0},   {150, 0},   {420, 0},  {700, 0},
                                 {0, 0},   {0, 150}, {0, 600},  {0, 2000}, {0, 8000}, {0, 30000}};
    for (const cancel_case& c : cases) {
        SCOPED_TRACE(c.at_request > 0 ? "request " + std::to_string(c.at_request)
                                      : std::to_string(c.after_microseconds) + " us");
        std::vector<dir_entry> entries = many_folders(image.volume());
        const std::string target = fresh_target_folder("writers_cancel");
        host_target_files files(program_mode::modern);
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern, 4});
        int requests = 0;
        dialog.on_request = [&](const std::string&) {
            // The count passes each number once, so the job is cancelled at most once, from inside
            // the request itself. In the timed cases at_request is 0 and never matches, as the
            // count is already 1 at the first comparison.
            if (++requests == c.at_request) job.cancel();
        };
        // Started directly and not through run_to_end, so that this thread is free to cancel while
        // the job runs.
        ASSERT_TRUE(job.start());
        if (c.at_request == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(c.after_microseconds));
            job.cancel();
        }
        // The target may be looked at only after the job has ended; before that, a file still
        // being written would look like a partial one.
        ASSERT_TRUE(job.wait(120000));
        expect_no_partial_file(target, job, false);
        // A late cancel can find the copy already done, and a request number may never be reached.
        // Both ends are therefore accepted, and the reason is checked only if the job reports an
        // early end.
        const bool ended_early = !job.report().early_end().empty();
        if (ended_early) {
            EXPECT_EQ(job.report().early_end(), "the copy was cancelled");
        }
    }
}

// What the copy must come to; "either" is for a case whose end depends on the order in which the
// writers fail.
enum class copy_end { ends_early, completes, either };

// One scripted failure: which write fails first, for how many attempts and with what code, then
// the answers ready for the dialog's questions and the end expected.
struct full_disk_case {
    const char* description;
    int failing_write;  // counted over every writer
    int times;          // attempts that fail from there on
    std::uint32_t code;
    std::vector<int> answers;
    copy_end end;
};

// googletest finds this overload through the type's namespace and prints the description for a
// failing case, where it would otherwise dump the bytes of the struct.
void PrintTo(const full_disk_case& c, std::ostream* out) { *out << c.description; }

class full_disk : public testing::TestWithParam<full_disk_case> {};

// Writers that meet a full target together are asked once; Cancel ends every
// writer, Retry lets each go on.
TEST_P(full_disk, answers_leave_no_partial_file) {
    const full_disk_case& c = GetParam();
    mounted_image image("many_ext4.img", program_mode::modern);
    std::vector<dir_entry> entries = many_folders(image.volume());
    const std::string target = fresh_target_folder(std::string("writers_full_") + c.description);
    scripted_target_files files(program_mode::modern);
    // The failure must be scripted before the job starts, since the writes are counted from the
    // first one on.
    files.fail_write(c.failing_write, c.code, c.times);
    recording_dialog dialog;
    dialog.retry_answers.assign(c.answers.begin(), c.answers.end());
    copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern, 4});
    ASSERT_TRUE(run_to_end(job));
    EXPECT_EQ(dialog.unexpected_questions, 0);
    // Whether a second failure comes before or after the answer Retry to the
    // first is the writers' timing: before, that answer covers it too.
    bool complete = false;
    if (c.code == win32::error_disk_full) {
        const std::size_t asked = dialog.retry_questions.size();
        ASSERT_GE(asked, 1u);
        // One answer may cover several writers, so there can be fewer questions than failures, but
        // never more than the answers given.
        ASSERT_LE(asked, c.answers.size());
        // The last answer used decides. In retry_then_cancel two attempts fail: if one question
        // covers both, the answer is Retry and the copy completes; if there are two questions, the
        // second answer is Cancel and it ends early.
        complete = c.answers[asked - 1] == retry_answer::retry;
    } else {
        // Another error than a full disk offers no retry: it is shown once and the copy ends, so
        // complete stays false.
        EXPECT_EQ(dialog.retry_questions.size(), 0u);
        EXPECT_EQ(dialog.errors.size(), 1u);
    }
    if (c.end != copy_end::either) {
        EXPECT_EQ(complete, c.end == copy_end::completes);
    }
    // The report gives a reason for an early end exactly when the copy did not complete.
    EXPECT_EQ(job.report().early_end().empty(), complete);
    expect_no_partial_file(target, job, complete);
}

// The retry case has as many answers as failing attempts, six of each, so it cannot run out of
// answers even if each failure brings its own question.
const full_disk_case full_disk_cases[] = {
    {"cancel", 60, 1, win32::error_disk_full, {retry_answer::cancel}, copy_end::ends_early},
    {"retry_then_cancel", 60, 2, win32::error_disk_full, {retry_answer::retry, retry_answer::cancel}, copy_end::either},
    {"retry", 60, 6, win32::error_disk_full, std::vector<int>(6, retry_answer::retry), copy_end::completes},
    {"early_cancel", 2, 1, win32::error_disk_full, {retry_answer::cancel}, copy_end::ends_early},
    {"access_denied", 60, 1, win32::error_access_denied, {}, copy_end::ends_early},
};

// The description becomes part of the test's name and of its target folder, so it must be unique
// and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(answers, full_disk, testing::ValuesIn(full_disk_cases),
                         [](const testing::TestParamInfo<full_disk_case>& info) { return info.param.description; });

struct hole_case {
    const char* image;
    const char* file;
    // An exclusive upper limit, in bytes, on the room the copied file may take on the target's
    // disk.
    std::int64_t most_allocated;  // -1: not looked at
};

void PrintTo(const hole_case& c, std::ostream* out) { *out << c.image << " " << c.file; }

class holes : public testing::TestWithParam<hole_case> {};

TEST_P(holes, stay_holes_in_the_target_and_the_bytes_are_the_source_s) {
    const hole_case& c = GetParam();
    mounted_image image(c.image, program_mode::modern);
    std::vector<dir_entry> entries{item_at(image.volume(), c.file)};
    const std::string target = fresh_target_folder(std::string("holes_") + c.file);
    host_target_files files(program_mode::modern);
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern});
    ASSERT_TRUE(run_to_end(job));
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    const std::string copied = target + "/" + c.file;
    // A hole reads as zeros, so this comparison holds whether or not the holes were kept. Only the
    // allocated size below tells the two apart.
    EXPECT_EQ(read_file(copied), read_file(fixture_path(std::string("holes/") + c.file)));
    EXPECT_EQ(list_tree(target)[c.file].mtime, 1100000000);
    if (c.most_allocated >= 0) {
        EXPECT_LT(allocated_bytes(copied), c.most_allocated);
    }
    EXPECT_EQ(dialog.positions.back(), progress_range) << "holes count as copied";
}

// Each file is copied from two images. short_holes.bin has no limit on its room, so only its
// bytes, its time and the progress are checked.
const hole_case hole_cases[] = {
    {"holes_ext4.img", "spread.bin", one_mib},     {"holes_1k.img", "spread.bin", one_mib},
    {"holes_ext4.img", "far.bin", one_mib},        {"holes_1k.img", "far.bin", one_mib},
    {"holes_ext4.img", "tail_hole.bin", one_mib},  {"holes_1k.img", "tail_hole.bin", one_mib},
    {"holes_ext4.img", "short_holes.bin", -1},     {"holes_1k.img", "short_holes.bin", -1},
};

INSTANTIATE_TEST_SUITE_P(files, holes, testing::ValuesIn(hole_cases),
                         [](const testing::TestParamInfo<hole_case>& info) {
                             std::string image = info.param.image;  // holes_NAME.img
                             // The 6 skips "holes_", and the 10 is that prefix plus the four
                             // characters of ".img". "holes_ext4.img" has 14 characters, so 4 are
                             // taken: "ext4". With spread.bin the name becomes "ext4_spread_bin",
                             // as the dot is not allowed in a test name.
                             std::string name = image.substr(6, image.size() - 10) + "_" + info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// A size field that claims far more than the blocks hold costs no writing of zeros.
TEST(holes, a_file_of_3_bytes_that_claims_128_gib_takes_no_room) {
    mounted_image image("holes_ext4.img", program_mode::modern);
    std::vector<dir_entry> entries{item_at(image.volume(), "claims_128g")};
    const std::string target = fresh_target_folder("holes_claims");
    host_target_files files(program_mode::modern);
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern});
    ASSERT_TRUE(run_to_end(job));
    const std::string copied = target + "/claims_128g";
    // The claimed size must appear in the target: 128 << 30 is 137,438,953,472 bytes. The constant
    // is 64 bits wide because the shift would overflow an int.
    EXPECT_EQ(list_tree(target)["claims_128g"].size, std::uint64_t{128} << 30);
    EXPECT_LT(allocated_bytes(copied), one_mib);
    // Only the start is read. Loading the whole file, as the other tests do, would need 128 GiB of
    // memory.
    std::ifstream in(utf8_path(copied), std::ios::binary);
    // Four zeroed bytes for a read of three, so the last one always ends the string. A short read
    // gives a shorter string and fails the comparison.
    char head[4] = {};
    in.read(head, 3);
    EXPECT_EQ(std::string(head), "abc");
}

// A target that cannot keep holes (FAT) gets the zeros.
TEST(holes, are_written_as_zeros_where_the_target_cannot_keep_them) {
    mounted_image image("holes_1k.img", program_mode::modern);
    std::vector<dir_entry> entries{item_at(image.volume(), "spread.bin")};
    const std::string target = fresh_target_folder("holes_refused");
    scripted_target_files files(program_mode::modern);
    // Set before the job starts, so that the refusal already holds when the file is created.
    files.refuse_holes();
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files, copy_options{program_mode::modern});
    ASSERT_TRUE(run_to_end(job));
    std::uint64_t written = 0;
    for (const auto& record : files.writes) written += record.length;
    // The lengths of all writes must add up to 40 MiB, which is 41,943,040 bytes. Skipped holes
    // would make the sum smaller, even though the file might still read the same.
    EXPECT_EQ(written, std::uint64_t{40} << 20);
    EXPECT_EQ(read_file(target + "/spread.bin"), read_file(fixture_path("holes/spread.bin")));
}

}  // namespace
