// Steering a running job: pausing and resuming, and cancelling during the
// listing and between chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "copy/manual_reset_event.h"
#include "tests/copy/copy_test_support.h"

namespace {

using namespace copy_test;
using event_state = manual_reset_event::initial_state;

// One row drives one run: the request named by pause_at triggers the pause, cancel picks how the
// halt ends, and phases and copied are what the dialog and the target folder must show once the
// job is over.
struct pause_case {
    const char* description;
    std::string pause_at;  // the request during which the job is paused
    bool cancel;           // cancelled while paused, or resumed
    std::vector<std::string> phases;
    std::vector<std::string> copied;  // names directly in the target afterwards
};

class pausing : public testing::TestWithParam<pause_case> {};

// The selection: top/nested (a tree) and top/big.bin (three chunks).
TEST_P(pausing, halts_the_job_until_it_is_resumed_or_cancelled) {
    const pause_case& c = GetParam();
    mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "top/nested"), item_at(image.volume(), "top/big.bin")};
    const std::size_t selected = entries.size();
    const std::string target = fresh_target_folder(std::string("pause_") + c.description);
    host_target_files files;
    recording_dialog dialog;
    // The dialog has to exist before the job that takes it, so its callback reaches the job
    // through this pointer. It is set before start(), hence never null when a request arrives.
    copy_job* running = nullptr;
    manual_reset_event paused(event_state::clear);
    dialog.on_request = [&](const std::string& request) {
        // The event stays set once set, so one pause is made per run. Without this check a resumed
        // job would pause again at the next "progress" request.
        if (request == c.pause_at && !paused.is_set()) {
            running->pause();
            // Set after pause(), so that when the test thread wakes the pause has already been
            // asked for.
            paused.set();
        }
    };
    copy_job job(entries, target, dialog, image.lookup(), files);
    running = &job;
    ASSERT_TRUE(job.start());
    paused.wait();

    EXPECT_FALSE(job.wait(50)) << "a paused job halts at its next check point";
    // Read before the job is released, since a resumed job goes on to fill the folder.
    const std::vector<std::string> made_while_paused = names_in(target);
    if (c.cancel)
        job.cancel();
    else
        job.resume();
    ASSERT_TRUE(job.wait(120000));

    EXPECT_EQ(dialog.phases, c.phases);
    EXPECT_EQ(names_in(target), c.copied);
    EXPECT_EQ(dialog.closes, 1);
    if (c.pause_at == "phase") {
        EXPECT_EQ(made_while_paused, std::vector<std::string>{}) << "nothing is made during the listing";
        if (c.cancel) {
            // The list then holds the two selected items and nothing found below top/nested.
            EXPECT_EQ(job.list().size(), selected) << "the walk stops before its first record";
        }
    } else if (!c.cancel) {
        // Comparing the whole content shows that no chunk was lost or written twice around the
        // pause.
        EXPECT_EQ(read_file(target + "/big.bin"), read_file(fixture_path("tree/top/big.bin")));
    }
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
}

// These are compared letter for letter with the texts the dialog received, so they must be spelled
// exactly as the job sends them.
const std::vector<std::string> every_phase = {"Prepare file list...", "Makeing directory tree...", "Copying files..."};

const pause_case pause_cases[] = {
    {"listing_resumed", "phase", false, every_phase, {"big.bin", "nested"}},
    {"listing_cancelled", "phase", true, {"Prepare file list..."}, {}},
    {"between_chunks_resumed", "progress", false, every_phase, {"big.bin", "nested"}},
    // The tree made before stays; the partial big.bin goes.
    {"between_chunks_cancelled", "progress", true, every_phase, {"nested"}},
};

INSTANTIATE_TEST_SUITE_P(points, pausing, testing::ValuesIn(pause_cases),
                         [](const testing::TestParamInfo<pause_case>& info) {
                             // The description becomes part of the test's name, so it must be
                             // unique and made of letters, digits and underscores.
                             return std::string(info.param.description);
                         });

TEST(cancel_during_listing, stops_the_walk_at_the_next_record) {
    mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries{item_at(image.volume(), "top")};
    const std::string target = fresh_target_folder("cancel_walk");
    host_target_files files;
    recording_dialog dialog;
    copy_job* running = nullptr;
    int lookups = 0;
    const volume_lookup volumes = image.lookup();
    // The scan asks for its volume right before it walks.
    auto cancelling_lookup = [&](std::int32_t index) -> mounted_volume& {
        // Cancelling on the first lookup puts the request after the start but ahead of the walk.
        // Later lookups pass straight through.
        if (++lookups == 1) running->cancel();
        return volumes(index);
    };
    copy_job job(entries, target, dialog, cancelling_lookup, files);
    running = &job;
    ASSERT_TRUE(run_to_end(job));
    // The one record is the selected folder "top" itself; its children were never listed.
    EXPECT_EQ(job.list().size(), 1u);
    EXPECT_EQ(names_in(target), std::vector<std::string>{});
    EXPECT_EQ(dialog.phases, std::vector<std::string>{"Prepare file list..."});
}

}  // namespace
