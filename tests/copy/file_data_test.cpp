// Copying file data: chunks, progress steps, a full disk, other write errors,
// and cancels between chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy/copy_job.h"
#include "base/last_error.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/scripted_target_files.h"
#include "tests/support/test_env.h"

namespace {

using namespace copy_test;

// Runs copy_job over fixture images and checks the bytes it writes, the progress it shows and how
// it ends. A test turns volume paths into entries, hands the job a fresh folder, a recording
// dialog and a target file system that counts or refuses calls, and drives it with run_to_end.
// Answers and failures are scripted before the run, and the recorded calls are read after it. What
// the job is built from is declared before it and so outlives it. Entries keep the order of the
// paths, which the numbered write failures rely on.
std::vector<dir_entry> items(ext2_volume& volume, const std::vector<std::string>& paths) {
    std::vector<dir_entry> entries;
    for (const std::string& path : paths) entries.push_back(item_at(volume, path));
    return entries;
}

// The whole list of write lengths is compared, so a split at another place fails even when the
// right bytes arrive. big.bin has 262144 + 262144 + 75712 = 600000 bytes; chunked.bin is one byte
// over the limit and needs a second write; an empty file still gets one write, of length 0.
TEST(chunks, each_write_is_at_most_262144_bytes) {
    struct row {
        const char* item;
        const char* name;
        std::vector<std::uint32_t> writes;
    };
    const row rows[] = {
        {"top/chunked.bin", "chunked.bin", {262144, 1}},
        {"top/big.bin", "big.bin", {262144, 262144, 75712}},
        {"top/small.txt", "small.txt", {6}},
        {"top/empty.txt", "empty.txt", {0}},
    };
    mounted_image image("tree_4k.img");
    for (const row& r : rows) {
        SCOPED_TRACE(r.item);
        std::vector<dir_entry> entries = items(image.volume(), {r.item});
        const std::string target = fresh_target_folder("chunks");
        scripted_target_files files;
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files);
        ASSERT_TRUE(run_to_end(job));
        EXPECT_EQ(files.write_lengths(engine_path(target, r.name)), r.writes);
        EXPECT_EQ(read_file(target + "/" + r.name), read_file(fixture_path(std::string("tree/") + r.item)));
    }
}

// A step is the total divided by 400 in whole numbers, but at least 1. For 1000 bytes that gives
// 2, so the last position is 1000 / 2 = 500: the end is not fixed at 400.
TEST(progress, steps_are_a_four_hundredth_of_the_total_and_only_grow) {
    struct row {
        const char* description;
        std::vector<std::string> items;
        std::uint64_t bytes_per_step;
        std::vector<std::uint32_t> positions;
    };
    // The two small files make 250 bytes; 250 / 400 is 0, the step becomes 1 and positions are
    // bytes copied so far. For chunked.bin 262145 / 400 is 655: the first chunk gives 262144 / 655
    // = 400, the last byte gives 400 again, and that is not sent a second time.
    const std::vector<row> rows = {
        {"below 400 bytes positions count bytes", {"progress/p100.bin", "progress/p150.bin"}, 1, {100, 250}},
        {"1000 bytes end at position 500", {"progress/t1000.bin"}, 2, {500}},
        {"the second chunk does not move past 400", {"top/chunked.bin"}, 655, {400}},
        {"nothing to copy gives no position", {"top/empty.txt"}, 1, {}},
    };
    mounted_image image("tree_1k.img");
    for (const row& r : rows) {
        SCOPED_TRACE(r.description);
        std::vector<dir_entry> entries = items(image.volume(), r.items);
        const std::string target = fresh_target_folder("progress");
        scripted_target_files files;
        recording_dialog dialog;
        copy_job job(entries, target, dialog, image.lookup(), files);
        ASSERT_TRUE(run_to_end(job));
        EXPECT_EQ(job.bytes_per_step(), r.bytes_per_step);
        EXPECT_EQ(dialog.positions, r.positions);
    }
}

// Counts what is written and keeps the last bytes: a 4 GiB copy writes nothing to disk.
class counting_target_files final : public target_file_system {
public:
    bool create_directory(const std::string&) override { return true; }
    win32::handle_t create_file(const std::string&, creation_mode) override { return win32::handle_t(0x100); }
    bool write_file(win32::handle_t, const void* data, std::uint32_t length, std::uint32_t* written) override {
        bytes += length;
        const auto* p = static_cast<const char*>(data);
        // Joins the kept bytes and the new chunk, then cuts the front so that at most 16 bytes
        // stay. With 16 kept and 262144 new the cut is at 262144; with none kept and 5 new it is
        // at 0. tail.size() is still the old length here, as the assignment comes last.
        tail = (tail + std::string(p, length)).substr(tail.size() + length > 16 ? tail.size() + length - 16 : 0);
        *written = length;
        return true;
    }
    bool set_end_of_file(win32::handle_t) override { return true; }
    bool set_last_write_time(win32::handle_t, std::uint64_t) override { return true; }
    void close_handle(win32::handle_t) override {}
    bool delete_file(const std::string&) override { return true; }
    std::string utf8_of_ansi(const std::string& name) override { return name; }
    std::optional<existing_item> find_existing(const std::string&) override { return std::nullopt; }
    bool set_directory_time(const std::string&, std::uint64_t) override { return true; }

    std::uint64_t bytes = 0;
    std::string tail;
};

TEST(progress, a_file_of_4_gib_and_more_is_copied_whole_on_a_modern_volume) {
    if (!test_env::full_data_cases()) GTEST_SKIP() << "4 GiB of data: in the plain builds only";
    mounted_image image("huge_ext4.img", program_mode::modern);
    std::vector<dir_entry> entries = items(image.volume(), {"huge"});
    // The size does not fit 32 bits: cut down to them it would be 5.
    const std::uint64_t size = (std::uint64_t{4} << 30) + 5;
    ASSERT_EQ(entries[0].item.size, size);
    counting_target_files files;
    recording_dialog dialog;
    const std::string target = fresh_target_folder("huge");  // the job keeps a reference
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));
    EXPECT_EQ(job.total_bytes(), size);
    EXPECT_EQ(files.bytes, size);
    // The last five bytes lie past the 4 GiB mark, so they show what the byte count alone cannot:
    // that the end of the file was read from the right place.
    EXPECT_EQ(files.tail.substr(files.tail.size() - 5), "tail!");
    EXPECT_EQ(job.bytes_per_step(), size / 400);
    ASSERT_FALSE(dialog.positions.empty());
    EXPECT_EQ(dialog.positions.back(), 400u);
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
}

// A failure the copy goes on after is told to no one, but traced: the unit
// programs see the line on standard error (FENNROOK_TRACE=1, set by ctest).
TEST(progress, a_file_time_that_cannot_be_set_is_traced_and_the_copy_goes_on) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the trace goes to the debugger";
#endif
    mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries = items(image.volume(), {"top/small.txt"});
    const std::string target = fresh_target_folder("file_time_refused");
    scripted_target_files files;
    files.fail_file_times(win32::error_access_denied);
    recording_dialog dialog;
    copy_job job(entries, target, dialog, image.lookup(), files);
    // Only the run lies between the two capture calls. Its result is asserted after the capture
    // has ended, since a failing ASSERT_TRUE returns at once and would leave standard error
    // captured.
    testing::internal::CaptureStderr();
    const bool ended = run_to_end(job);
    const std::string traced = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    EXPECT_NE(traced.find("Fennrook: Can't set file time: " + std::to_string(win32::error_access_denied)),
              std::string::npos)
        << traced;
}

// One script of answers and what must follow from it: big_complete tells whether big.bin ends
// whole or deleted, later_file_copied whether the copy got as far as p100.bin.
struct write_failure_case {
    const char* description;
    std::uint32_t code;
    std::vector<int> retry_answers;
    bool big_complete;
    bool later_file_copied;
    int questions;
    int errors;
};

class write_failures : public testing::TestWithParam<write_failure_case> {};

// small.txt, then big.bin whose second chunk fails once, then p100.bin.
TEST_P(write_failures, end_or_repeat_the_write_as_answered) {
    const write_failure_case& c = GetParam();
    mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries = items(image.volume(), {"top/small.txt", "top/big.bin", "progress/p100.bin"});
    const std::string target = fresh_target_folder(std::string("write_failure_") + c.description);
    scripted_target_files files;
    // Writes are counted over the whole job: small.txt takes the first and big.bin's first chunk
    // the second, so the third is big.bin's second chunk.
    files.fail_write(3, c.code);
    recording_dialog dialog;
    dialog.retry_answers.assign(c.retry_answers.begin(), c.retry_answers.end());
    copy_job job(entries, target, dialog, image.lookup(), files);
    ASSERT_TRUE(run_to_end(job));

    const std::string big = engine_path(target, "big.bin");
    const std::string prefix = "Can't write file '" + big + "', because: ";
    ASSERT_EQ(static_cast<int>(dialog.retry_questions.size()), c.questions);
    for (const std::string& text : dialog.retry_questions) EXPECT_EQ(text, prefix + win32::system_error_text(c.code));
    ASSERT_EQ(static_cast<int>(dialog.errors.size()), c.errors);
    for (const std::string& text : dialog.errors) EXPECT_EQ(text, prefix + win32::system_error_text(c.code));
    EXPECT_EQ(dialog.unexpected_questions, 0);

    EXPECT_EQ(read_file(target + "/small.txt"), "hello\n") << "files finished before stay";
    if (c.big_complete) {
        // Four writes for a file of three chunks: the failed one is recorded too, followed by its
        // repeat with the same length.
        EXPECT_EQ(files.write_lengths(big), (std::vector<std::uint32_t>{262144, 262144, 262144, 75712}))
            << "the failed chunk is written again, without a new read";
        EXPECT_EQ(read_file(target + "/big.bin"), read_file(fixture_path("tree/top/big.bin")));
    } else {
        EXPECT_FALSE(exists(target + "/big.bin")) << "the partial target is deleted";
        EXPECT_EQ(files.deleted, std::vector<std::string>{big});
    }
    EXPECT_EQ(exists(target + "/p100.bin"), c.later_file_copied);
}

const write_failure_case write_failure_cases[] = {
    {"disk_full_retry_writes_the_chunk_again", win32::error_disk_full, {retry_answer::retry}, true, true, 1, 0},
    {"disk_full_cancel_deletes_the_partial_target", win32::error_disk_full, {retry_answer::cancel}, false, false, 1, 0},
    {"other_codes_are_reported_and_end_the_copy", win32::error_access_denied, {}, false, false, 0, 1},
};

// The description becomes part of the test name and of the target folder's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(writes, write_failures, testing::ValuesIn(write_failure_cases),
                         [](const testing::TestParamInfo<write_failure_case>& info) {
                             return std::string(info.param.description);
                         });

// A cancel confirmed while a request is under way: whatever the job would ask
// before its next check point is dropped or answered "stop", so that nothing
// waits for a dialog that waits for the job.
TEST(cancel, requests_after_it_are_not_made_and_the_partial_target_goes) {
    struct row {
        const char* description;
        std::vector<std::string> items;
        std::string cancel_at;  // the request during which the cancel comes
        int cancel_at_count;    // ... the how-manieth of its kind
        std::uint32_t fail_code;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        std::vector<std::string> untouched;
    };
    // In the first row the total is 6 + 600000 + 100 bytes and the step 1500. small.txt's 6 bytes
    // make no step, so the first progress request follows big.bin's first chunk. In the other rows
    // the second item request announces f2 or big.bin, before the question about it.
    const std::vector<row> rows = {
        {"between two chunks",
         {"top/small.txt", "top/big.bin", "progress/p100.bin"},
         "progress",
         1,
         0,
         {"small.txt"},
         {"big.bin", "p100.bin"},
         {}},
        {"before an existing target would be asked about",
         {"answers/f1", "answers/f2", "answers/f3"},
         "item",
         2,
         0,
         {"f1"},
         {"f3"},
         {"f2"}},
        {"before a full disk would be asked about",
         {"top/small.txt", "top/big.bin"},
         "item",
         2,
         win32::error_disk_full,
         {"small.txt"},
         {"big.bin"},
         {}},
    };
    mounted_image image("tree_1k.img");
    for (const row& r : rows) {
        SCOPED_TRACE(r.description);
        std::vector<dir_entry> entries = items(image.volume(), r.items);
        const std::string target = fresh_target_folder("cancel");
        write_file(target + "/f2", "old f2\n");
        scripted_target_files files;
        // Write 1 is small.txt, so write 2 is big.bin's first chunk, which comes after the cancel.
        if (r.fail_code != 0) files.fail_write(2, r.fail_code, 100);
        recording_dialog dialog;
        // If a question were still asked, these answers would overwrite f2 or repeat the write,
        // and the checks on the files would show it.
        dialog.overwrite_answers = {overwrite_answer::yes};
        dialog.retry_answers = {retry_answer::retry};
        // The callback is set before the job exists, because the job is built from the dialog. The
        // pointer is filled in before the run starts.
        copy_job* running = nullptr;
        int seen = 0;
        bool cancelled = false;
        int requests_after_cancel = 0;
        dialog.on_request = [&](const std::string& request) {
            // Counting comes before the cancel, so the request that brings the cancel is not
            // counted itself. seen goes up only for the chosen kind and meets the count once, so
            // cancel() is called once.
            if (cancelled) ++requests_after_cancel;
            if (request == r.cancel_at && ++seen == r.cancel_at_count) {
                running->cancel();
                cancelled = true;
            }
        };
        copy_job job(entries, target, dialog, image.lookup(), files);
        running = &job;
        ASSERT_TRUE(run_to_end(job));

        // Guards the next check: had the chosen request not come, a count of 0 would prove
        // nothing.
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(requests_after_cancel, 0);
        EXPECT_EQ(dialog.closes, 1) << "the close request still comes";
        for (const std::string& name : r.present) EXPECT_TRUE(exists(target + "/" + name)) << name;
        for (const std::string& name : r.absent) EXPECT_FALSE(exists(target + "/" + name)) << name;
        for (const std::string& name : r.untouched) EXPECT_EQ(read_file(target + "/" + name), "old " + name + "\n");
    }
}

}  // namespace
