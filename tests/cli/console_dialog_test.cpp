// The console's copy dialog: typed answers, the policies that answer for the
// user, how a question ends the copy, and what reaches standard error as plain
// lines and as a line redrawn in place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/console_copy_dialog.h"

namespace {

// Checks first how typed lines map to answers, then drives console_copy_dialog through a fixture
// that stands in for both ends of the console. A temporary file takes what the dialog writes, and
// a queue of lines feeds its reader. The tests fill the queue, call the dialog as a copy would,
// then compare answers, stop reasons, read counts and the written bytes. Dialogs made within one
// test share the file, the queue and the counter, so output and reads add up across them.
TEST(typed_answers, name_the_prompts_buttons) {
    struct row {
        // Each line goes to both parsers, so nullopt is an expectation too: "r" must be a retry
        // answer and no overwrite answer.
        const char* line;
        std::optional<overwrite_answer> overwrite;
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
        // The brackets keep an empty line or outer blanks visible in a failure message.
        SCOPED_TRACE(std::string("[") + r.line + "]");
        EXPECT_EQ(overwrite_answer_of(r.line), r.overwrite);
        EXPECT_EQ(retry_answer_of(r.line), r.retry);
    }
}

// A dialog writing to a temporary file, answered from a list of lines.
class console_dialog_fixture : public testing::Test {
protected:
    // std::tmpfile opens in binary update mode, so carriage returns and newlines reach written()
    // untranslated; the file vanishes when fclose runs.
    console_dialog_fixture() : err_(std::tmpfile(), &std::fclose) {}

    // The dialog gets the raw file pointer and a reader that captures this, so it must not outlive
    // the fixture. Its last callback always returns 0.
    std::unique_ptr<console_copy_dialog> dialog(overwrite_policy overwrite, retry_policy retry,
                                                progress_display display = progress_display::lines,
                                                std::size_t line_width = 0) {
        return std::make_unique<console_copy_dialog>(
            err_.get(), display, line_width, overwrite, retry,
            [this]() -> std::optional<std::string> {
                // Counted before the queue is looked at, so a read that meets the end of input
                // counts as well.
                ++reads;
                // An empty queue plays the end of input, as a closed standard input would.
                if (lines.empty()) return std::nullopt;
                std::string line = lines.front();
                lines.pop_front();
                return line;
            },
            [] { return std::uint64_t{0}; });
    }

    // Rewinds and reads from the start, so each call returns everything written so far by all
    // dialogs of the test.
    std::string written() {
        std::fflush(err_.get());
        std::rewind(err_.get());
        std::string text;
        // c is an int so that the byte 0xFF stays distinct from EOF.
        for (int c; (c = std::fgetc(err_.get())) != EOF;) text += static_cast<char>(c);
        return text;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> err_;
    std::deque<std::string> lines;
    int reads = 0;
};

// The queue stays empty here: a dialog that did ask would meet the end of input. No reads and no
// output together show that the policy alone answered.
TEST_F(console_dialog_fixture, overwrite_policies_answer_without_reading) {
    struct row {
        overwrite_policy policy;
        overwrite_answer answer;
    };
    for (const row& r : {row{overwrite_policy::all, overwrite_answer::yes_to_all},
                         row{overwrite_policy::none, overwrite_answer::no_to_all}}) {
        SCOPED_TRACE(static_cast<int>(r.answer));
        EXPECT_EQ(dialog(r.policy, retry_policy::ask)->ask_overwrite("out\\f2"), r.answer);
    }
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(written(), "");
}

TEST_F(console_dialog_fixture, asking_repeats_until_an_answer_and_the_end_of_input_aborts) {
    // "what" is no answer, so the first question reads again and takes "n": two reads for one
    // question. The queue is then empty for the second question.
    lines = {"what", "n"};
    auto asking = dialog(overwrite_policy::ask, retry_policy::ask);
    EXPECT_EQ(asking->ask_overwrite("out\\f2"), overwrite_answer::no);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(asking->stopped_at_question(), question_stop::none);
    EXPECT_EQ(asking->ask_overwrite("out\\f4"), overwrite_answer::abort) << "no more input";
    EXPECT_EQ(asking->stopped_at_question(), question_stop::input_ended);
    const std::string question = "The file 'out\\f2'\nalready exists. Do you want overwrite it?\n";
    // Only the start is compared; the text after the first question is left open.
    EXPECT_EQ(written().substr(0, question.size()), question);
}

TEST_F(console_dialog_fixture, a_full_disk_is_asked_about_or_reported_and_cancelled) {
    // "x" is passed over and "r" answers, which makes the two reads checked at the end.
    lines = {"x", "r"};
    auto asking = dialog(overwrite_policy::none, retry_policy::ask);
    EXPECT_EQ(asking->ask_retry("Can't write file 'out\\big'"), retry_answer::retry);
    EXPECT_FALSE(asking->error_reported());

    // The cancel policy answers without a read, so the shared counter stays at 2. Unlike the
    // asking dialog, this one counts the full disk as an error.
    auto cancelling = dialog(overwrite_policy::none, retry_policy::cancel);
    EXPECT_EQ(cancelling->ask_retry("Can't write file 'out\\big'"), retry_answer::cancel);
    EXPECT_TRUE(cancelling->error_reported()) << "the copy ends with exit code 1";
    EXPECT_EQ(reads, 2);
}

TEST_F(console_dialog_fixture, plain_lines_carry_phases_and_errors_only) {
    auto plain = dialog(overwrite_policy::none, retry_policy::cancel);
    plain->set_phase_text("Prepare file list...");
    // Neither the item nor the progress leaves a trace in plain lines; the expected text below
    // goes straight from the phase to the error.
    plain->set_item_text("vol\\a");
    plain->set_progress(200);
    plain->report_error("Error 'x' occured while reading file 'vol\\a'.");
    plain->set_phase_text("Copying files...");
    plain->close_when_done();
    EXPECT_EQ(written(), "Prepare file list...\nError 'x' occured while reading file 'vol\\a'.\nCopying files...\n");
    EXPECT_TRUE(plain->error_reported());
}

// Which answers end the copy, and how the tool learns why.
TEST_F(console_dialog_fixture, a_question_that_ends_the_copy_says_how) {
    struct row {
        const char* typed;  // nullptr: the input ends
        bool overwrite_question;
        // One int holds both kinds of answer: overwrite_answer needs a cast, the retry answers
        // convert by themselves.
        int answer;
        question_stop stop;
    };
    const row rows[] = {
        {"b", true, static_cast<int>(overwrite_answer::abort), question_stop::answered},
        {nullptr, true, static_cast<int>(overwrite_answer::abort), question_stop::input_ended},
        {"l", true, static_cast<int>(overwrite_answer::no_to_all), question_stop::none},
        {"c", false, retry_answer::cancel, question_stop::answered},
        {nullptr, false, retry_answer::cancel, question_stop::input_ended},
        {"r", false, retry_answer::retry, question_stop::none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed ? r.typed : "(end of input)");
        lines.clear();
        if (r.typed) lines.push_back(r.typed);
        // A new dialog for each row, so the stop reason of one question cannot carry over into the
        // next.
        auto asking = dialog(overwrite_policy::ask, retry_policy::ask);
        const int answer =
            r.overwrite_question ? static_cast<int>(asking->ask_overwrite("out\\f2")) : asking->ask_retry("full");
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(asking->stopped_at_question(), r.stop);
        // A copy ended at a question is not an error, not even when the input ran out.
        EXPECT_FALSE(asking->error_reported());
    }
}

// The redrawn line: cleared with spaces (no escape sequence, which not every
// console takes), the percentage and rate in the copy phase only, never wider
// than the line it is given.
TEST_F(console_dialog_fixture, the_redrawn_line_is_cleared_with_spaces_and_kept_within_its_width) {
    // Redraws closer together than this are left out.
    const auto next_redraw = [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); };
    auto shown = dialog(overwrite_policy::none, retry_policy::cancel, progress_display::redrawn, 60);
    shown->set_phase(copy_phase::make_directory_tree);
    shown->set_phase_text("Makeing directory tree...");
    shown->set_phase(copy_phase::copy_files);
    shown->set_phase_text("Copying files...");
    // The wait lets the next item text be drawn; without it that redraw would be left out and the
    // count of states below would be short.
    next_redraw();
    shown->set_item_text("vol\\a_rather_long_name_that_does_not_fit_on_the_line.txt");
    next_redraw();
    shown->set_item_text("vol\\b");
    // Follows the item at once, so it causes no redraw of its own; the new position first shows
    // when the line returns after the error, as 50%.
    shown->set_progress(200);
    shown->report_error("Error 'x' occured while reading file 'vol\\b'.");
    shown->close_when_done();
    const std::string text = written();
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;

    // The screen states: each redraw and clear starts with a carriage return.
    std::vector<std::string> states;
    for (std::size_t begin = 0; begin < text.size();) {
        // The search starts one past begin to step over the state's own leading character:
        // "\rab\n" splits into "\rab" and "\n".
        const std::size_t end = text.find_first_of("\r\n", begin + 1);
        states.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) break;
        begin = end;
    }
    ASSERT_EQ(states.size(), 10u) << text;
    EXPECT_EQ(states[0], "\rMakeing directory tree...") << "no percentage before the copy";
    EXPECT_EQ(states[1].rfind("\rCopying files... 0% ", 0), 0u) << states[1];
    // 60 columns plus the carriage return; the text is plain ASCII, so bytes and columns agree.
    EXPECT_EQ(states[2].size(), 61u) << "cut to the line: " << states[2];
    EXPECT_EQ(states[2].substr(states[2].size() - 12), "the_line.txt") << "the item keeps its end";
    // The shorter line that follows covers the longer one with spaces.
    EXPECT_EQ(states[3].size(), states[2].size()) << states[3];
    EXPECT_NE(states[3].find(" vol\\b "), std::string::npos) << states[3];
    // With "\r" at index 0, the index of the last non-blank equals the length of the text: in
    // "\rab  " it is 2. Clearing needs only that many spaces, since the padding has already
    // blanked the rest.
    const std::size_t shorter = states[3].find_last_not_of(' ');  // "\r" and the text
    EXPECT_EQ(states[4], "\r" + std::string(shorter, ' ')) << "cleared for the error";
    EXPECT_EQ(states[5], "\rError 'x' occured while reading file 'vol\\b'.");
    EXPECT_EQ(states[6], "\n");
    EXPECT_EQ(states[7].rfind("\rCopying files... 50% ", 0), 0u) << states[7];
    EXPECT_EQ(states[8], states[7]) << "drawn once more when done";
    EXPECT_EQ(states[9], "\n");
}

// A long item is cut from its start, at a character: the end of the path tells most.
TEST_F(console_dialog_fixture, a_long_item_keeps_its_end_and_whole_characters) {
    // Width 0 still gives a cut line: the item is 3 + 30 * 5 + 8 = 161 columns long, and the "..."
    // is required below.
    auto shown = dialog(overwrite_policy::none, retry_policy::cancel, progress_display::redrawn, 0);
    std::string item = "vol";
    for (int i = 0; i < 30; ++i) item += "\\gr\xc3\xbc\xc3\x9f";  // "grüß" after each '\'
    item += "\\end.txt";
    shown->set_phase_text("Copying files...");
    shown->set_item_text(item);
    shown->close_when_done();  // redraws at once
    std::string text = written();
    ASSERT_EQ(text.back(), '\n');
    text.pop_back();
    // Searched from the back, because the phase text "Copying files..." holds three dots too.
    const std::size_t cut = text.rfind("...");
    ASSERT_NE(cut, std::string::npos) << text;
    const std::string kept = text.substr(cut + 3);
    EXPECT_EQ(kept.substr(kept.size() - 8), "\\end.txt");
    EXPECT_EQ(item.substr(item.size() - kept.size()), kept) << "the end of the item, as it is";
    // UTF-8 continuation bytes have the form 10xxxxxx, so a kept part starting with one would
    // begin inside a character.
    EXPECT_NE(static_cast<unsigned char>(kept[0]) & 0xC0, 0x80) << "no character split";
}

}  // namespace
