// The console's copy dialog: typed answers, the policies that answer for the
// user, and what reaches standard error when it is not a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "cli/console_copy_dialog.h"

namespace {

TEST(typed_answers, name_the_prompts_buttons) {
    struct row {
        const char* line;
        std::optional<int> overwrite;
        std::optional<int> retry;
    };
    const row rows[] = {
        {"y", overwrite_answer::yes, std::nullopt},
        {" Yes \r", overwrite_answer::yes, std::nullopt},
        {"a", overwrite_answer::yes_to_all, std::nullopt},
        {"Yes to All", overwrite_answer::yes_to_all, std::nullopt},
        {"n", overwrite_answer::no, std::nullopt},
        {"NO", overwrite_answer::no, std::nullopt},
        {"l", overwrite_answer::no_to_all, std::nullopt},
        {"none", overwrite_answer::no_to_all, std::nullopt},
        {"b", overwrite_answer::abort, std::nullopt},
        {"abort", overwrite_answer::abort, std::nullopt},
        {"r", std::nullopt, retry_answer::retry},
        {"Retry", std::nullopt, retry_answer::retry},
        {"c", std::nullopt, retry_answer::cancel},
        {"CANCEL", std::nullopt, retry_answer::cancel},
        {"", std::nullopt, std::nullopt},
        {"maybe", std::nullopt, std::nullopt},
        {"yn", std::nullopt, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("[") + r.line + "]");
        EXPECT_EQ(overwrite_answer_of(r.line), r.overwrite);
        EXPECT_EQ(retry_answer_of(r.line), r.retry);
    }
}

// A dialog writing to a temporary file, answered from a list of lines.
class console_dialog_fixture : public testing::Test {
protected:
    console_dialog_fixture() : err_(std::tmpfile(), &std::fclose) {}

    std::unique_ptr<console_copy_dialog> dialog(overwrite_policy overwrite, retry_policy retry) {
        return std::make_unique<console_copy_dialog>(
            err_.get(), progress_display::lines, overwrite, retry,
            [this]() -> std::optional<std::string> {
                ++reads;
                if (lines.empty()) return std::nullopt;
                std::string line = lines.front();
                lines.pop_front();
                return line;
            },
            [] { return std::uint64_t{0}; });
    }

    std::string written() {
        std::fflush(err_.get());
        std::rewind(err_.get());
        std::string text;
        for (int c; (c = std::fgetc(err_.get())) != EOF;) text += static_cast<char>(c);
        return text;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> err_;
    std::deque<std::string> lines;
    int reads = 0;
};

TEST_F(console_dialog_fixture, overwrite_policies_answer_without_reading) {
    struct row {
        overwrite_policy policy;
        int answer;
    };
    for (const row& r : {row{overwrite_policy::all, overwrite_answer::yes_to_all},
                         row{overwrite_policy::none, overwrite_answer::no_to_all}}) {
        SCOPED_TRACE(r.answer);
        EXPECT_EQ(dialog(r.policy, retry_policy::ask)->ask_overwrite("out\\f2"), r.answer);
    }
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(written(), "");
}

TEST_F(console_dialog_fixture, asking_repeats_until_an_answer_and_the_end_of_input_aborts) {
    lines = {"what", "n"};
    auto asking = dialog(overwrite_policy::ask, retry_policy::ask);
    EXPECT_EQ(asking->ask_overwrite("out\\f2"), overwrite_answer::no);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(asking->ask_overwrite("out\\f4"), overwrite_answer::abort) << "no more input";
    const std::string question = "The file 'out\\f2'\nalready exists. Do you want overwrite it?\n";
    EXPECT_EQ(written().substr(0, question.size()), question);
}

TEST_F(console_dialog_fixture, a_full_disk_is_asked_about_or_reported_and_cancelled) {
    lines = {"x", "r"};
    auto asking = dialog(overwrite_policy::none, retry_policy::ask);
    EXPECT_EQ(asking->ask_retry("Can't write file 'out\\big'"), retry_answer::retry);
    EXPECT_FALSE(asking->error_reported());

    auto cancelling = dialog(overwrite_policy::none, retry_policy::cancel);
    EXPECT_EQ(cancelling->ask_retry("Can't write file 'out\\big'"), retry_answer::cancel);
    EXPECT_TRUE(cancelling->error_reported()) << "the copy ends with exit code 1";
    EXPECT_EQ(reads, 2);
}

TEST_F(console_dialog_fixture, plain_lines_carry_phases_and_errors_only) {
    auto plain = dialog(overwrite_policy::none, retry_policy::cancel);
    plain->set_phase_text("Prepare file list...");
    plain->set_item_text("vol\\a");
    plain->set_progress(200);
    plain->report_error("Error 'x' occured while reading file 'vol\\a'.");
    plain->set_phase_text("Copying files...");
    plain->close_when_done();
    EXPECT_EQ(written(), "Prepare file list...\nError 'x' occured while reading file 'vol\\a'.\nCopying files...\n");
    EXPECT_TRUE(plain->error_reported());
}

}  // namespace
