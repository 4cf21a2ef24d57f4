// What a copy's progress window reads: the job's counts of items and bytes, the
// bar weighted by both, and the speed and time left taken from them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "copy/copy_counts.h"
#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "tests/copy/copy_test_support.h"

namespace {

using namespace copy_test;
using namespace std::chrono_literals;

// The files and folders a copy makes count as items; links, fifos and sockets,
// which it leaves out, do not. The counts never pass their totals on the way.
TEST(copy_counts, items_are_the_files_and_folders_made_and_end_at_their_totals) {
    mounted_image image("modern.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "utf8"), item_at(image.volume(), "kinds")};
    recording_dialog dialog;
    host_target_files files(program_mode::modern);
    const std::string folder = fresh_target_folder("counts");
    copy_job job(entries, folder, dialog, image.lookup(), files,
                 copy_options{program_mode::modern});
    bool past_total = false;
    dialog.on_request = [&](const std::string&) {
        const copy_counts& c = job.counts();
        const std::uint64_t total = c.items_total.load();
        if (total > 0 && (c.items_done.load() > total || job.copied_bytes() > c.bytes_total.load())) past_total = true;
    };
    ASSERT_TRUE(run_to_end(job));
    // utf8, utf8/Ordner ä and four files; kinds and kinds/plain.txt.
    EXPECT_EQ(job.counts().items_total.load(), 8u);
    EXPECT_EQ(job.counts().items_done.load(), 8u);
    // "müller\n", "nihongo\n", "emoji\n", "inside\n" and "plain\n".
    EXPECT_EQ(job.counts().bytes_total.load(), 35u);
    EXPECT_EQ(job.copied_bytes(), 35u);
    EXPECT_FALSE(past_total);
}

TEST(copy_counts, the_bar_moves_with_small_files_as_well_as_with_bytes) {
    constexpr std::uint64_t mb = 1024 * 1024;
    struct bar_case {
        const char* name;
        progress_snapshot counts;
        std::uint32_t low, high;  // of 400
    };
    const bar_case cases[] = {
        {"nothing done", {0, 10, 0, 10 * mb}, 0, 0},
        {"one large file half read", {0, 1, 150 * mb, 300 * mb}, 199, 200},
        // A large file done, then 20,000 small ones to go: by bytes alone the bar
        // would stand at 98 % while most of the work is still to come.
        {"a large file done, small ones to go", {1, 20001, 1024 * mb, 1024 * mb + 20000 * 1024}, 55, 70},
        {"half the small files done", {10001, 20001, 1024 * mb + 10000 * 1024, 1024 * mb + 20000 * 1024}, 225, 240},
        {"all done", {5, 5, 7, 7}, 400, 400},
        {"counts past the totals show a full bar", {9, 5, 70, 7}, 400, 400},
        {"an empty copy", {0, 0, 0, 0}, 0, 0},
    };
    for (const bar_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t position = weighted_position(c.counts, 400);
        EXPECT_GE(position, c.low);
        EXPECT_LE(position, c.high);
    }
}

TEST(copy_counts, speed_and_time_left_come_from_the_last_seconds) {
    constexpr std::uint64_t mb = 1024 * 1024;
    const auto start = progress_rate::clock::time_point{} + 1000s;
    progress_rate rate;
    rate.add(start, {0, 1, 0, 300 * mb});
    EXPECT_FALSE(rate.bytes_per_second()) << "one sample tells no speed";
    rate.add(start + 500ms, {0, 1, 25 * mb, 300 * mb});
    EXPECT_FALSE(rate.time_left()) << "half a second is too short to tell";
    rate.add(start + 2s, {0, 1, 100 * mb, 300 * mb});
    ASSERT_TRUE(rate.bytes_per_second());
    EXPECT_NEAR(*rate.bytes_per_second(), 50.0 * mb, 1.0);
    ASSERT_TRUE(rate.time_left());
    EXPECT_EQ(rate.time_left()->count(), 4);
    // A slower stretch later is what counts once the first samples are old.
    for (int s = 3; s <= 12; ++s) rate.add(start + std::chrono::seconds(s), {0, 1, 100 * mb + (s - 2) * mb, 300 * mb});
    ASSERT_TRUE(rate.bytes_per_second());
    EXPECT_NEAR(*rate.bytes_per_second(), 1.0 * mb, 0.01 * mb);
}

TEST(copy_counts, time_left_is_said_in_words) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "A few seconds left"},           {4, "A few seconds left"},
        {5, "About 5 seconds left"},         {43, "About 45 seconds left"},
        {59, "About 1 minute left"},       {60, "About 1 minute left"},
        {100, "About 2 minutes left"},       {3599, "About 1 hour left"},
        {3600, "About 1 hour left"},         {3600 + 5 * 60, "About 1 hour 5 minutes left"},
        {2 * 3600 + 60, "About 2 hours 1 minute left"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(time_left_text(std::chrono::seconds(seconds)), text) << seconds;
}

}  // namespace
