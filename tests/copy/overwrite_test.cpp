// The overwrite answers: which existing targets are asked about, replaced,
// left untouched, and where the copy ends.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "tests/copy/copy_test_support.h"

namespace {

using namespace copy_test;

// Runs one copy job per table row over five selected files, two of which already exist in the
// target, with the overwrite answers scripted in advance. A row gives the answers, the prompts
// they should lead to and the state each file should end in. The test body queues the answers,
// runs the job to its end, then compares the prompts, the count of kept files and the folder on
// disk.
enum class outcome { replaced_or_new, untouched, absent };

struct answer_case {
    const char* description;
    std::vector<overwrite_answer> answers;
    std::vector<std::string> asked;
    std::map<std::string, outcome> outcomes;
    std::uint64_t kept_by_answer;  // what the console tool reports as skipped
};

class overwrite_answers : public testing::TestWithParam<answer_case> {};

// f2 and f4 exist in the target beforehand; f1, f3 and f5 do not.
TEST_P(overwrite_answers, decide_each_existing_target) {
    const answer_case& c = GetParam();
    mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries;
    // Selection order matters: f1 comes before the first prompt and f3 and f5 after it, so an
    // abort at f2 leaves f1 copied and the other two never made.
    for (const char* name : {"f1", "f2", "f3", "f4", "f5"})
        entries.push_back(item_at(image.volume(), std::string("answers/") + name));
    const std::string target = fresh_target_folder(std::string("overwrite_") + c.description);
    write_file(target + "/f2", "old f2\n");
    write_file(target + "/f4", "old f4\n");

    host_target_files files;
    recording_dialog dialog;
    dialog.overwrite_answers.assign(c.answers.begin(), c.answers.end());
    copy_job job(entries, target, dialog, image.lookup(), files);
    // True is expected for the abort rows as well, so it says that the job reached its end, not
    // that each file was copied.
    ASSERT_TRUE(run_to_end(job));

    std::vector<std::string> asked;
    for (const std::string& name : c.asked) asked.push_back(engine_path(target, name));
    // Whole lists are compared, so a missing, extra or reordered prompt fails.
    EXPECT_EQ(dialog.overwrite_questions, asked);
    EXPECT_EQ(dialog.unexpected_questions, 0);
    EXPECT_TRUE(dialog.overwrite_answers.empty()) << "every answer is used";
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(dialog.closes, 1);
    // Files kept by a "no" count whether or not they were prompted for: no_to_all gives 2 with one
    // prompt, while an abort gives 0 although f2 and f4 stay untouched.
    EXPECT_EQ(job.existing_files_kept(), c.kept_by_answer);

    const auto manifest = manifest_below("answers");
    const auto listed = list_tree(target);
    for (const auto& [name, expected] : c.outcomes) {
        SCOPED_TRACE(name);
        const std::string path = target + "/" + name;
        switch (expected) {
            case outcome::replaced_or_new:
                EXPECT_EQ(read_file(path), read_file(fixture_path("tree/answers/" + name)));
                // Ends the test if the file is not listed, since at() on the next line would
                // throw.
                ASSERT_TRUE(listed.count(name));
                EXPECT_EQ(listed.at(name), manifest.at(name));
                break;
            case outcome::untouched: EXPECT_EQ(read_file(path), "old " + name + "\n"); break;
            case outcome::absent: EXPECT_FALSE(exists(path)); break;
        }
    }
}

constexpr auto fresh = outcome::replaced_or_new;
constexpr auto kept = outcome::untouched;
constexpr auto none = outcome::absent;

// Answers are used in prompt order: with yes then no, f2 is replaced and f4 kept, which makes the
// count 1.
const answer_case answer_cases[] = {
    {"yes_is_asked_again_at_the_next_existing_target",
     {overwrite_answer::yes, overwrite_answer::yes},
     {"f2", "f4"},
     {{"f1", fresh}, {"f2", fresh}, {"f3", fresh}, {"f4", fresh}, {"f5", fresh}},
     0},
    {"yes_covers_one_file_only",
     {overwrite_answer::yes, overwrite_answer::no},
     {"f2", "f4"},
     {{"f1", fresh}, {"f2", fresh}, {"f3", fresh}, {"f4", kept}, {"f5", fresh}},
     1},
    {"yes_to_all_replaces_without_further_prompts",
     {overwrite_answer::yes_to_all},
     {"f2"},
     {{"f1", fresh}, {"f2", fresh}, {"f3", fresh}, {"f4", fresh}, {"f5", fresh}},
     0},
    {"no_skips_and_asks_again",
     {overwrite_answer::no, overwrite_answer::no},
     {"f2", "f4"},
     {{"f1", fresh}, {"f2", kept}, {"f3", fresh}, {"f4", kept}, {"f5", fresh}},
     2},
    {"no_to_all_skips_every_existing_target_and_copies_the_rest",
     {overwrite_answer::no_to_all},
     {"f2"},
     {{"f1", fresh}, {"f2", kept}, {"f3", fresh}, {"f4", kept}, {"f5", fresh}},
     2},
    {"abort_or_a_closed_prompt_ends_the_copy_and_keeps_earlier_copies",
     {overwrite_answer::abort},
     {"f2"},
     {{"f1", fresh}, {"f2", kept}, {"f3", none}, {"f4", kept}, {"f5", none}},
     0},
    {"an_answer_outside_the_prompt_ends_the_copy_as_closing_it_does",
     {static_cast<overwrite_answer>(7)},
     {"f2"},
     {{"f1", fresh}, {"f2", kept}, {"f3", none}, {"f4", kept}, {"f5", none}},
     0},
};

INSTANTIATE_TEST_SUITE_P(answers, overwrite_answers, testing::ValuesIn(answer_cases),
                         [](const testing::TestParamInfo<answer_case>& info) {
                             // The description becomes part of the test name, so it must be unique
                             // in the table and hold only ASCII letters, digits and underscores.
                             return std::string(info.param.description);
                         });

}  // namespace
