// console_copy_dialog: the progress line, the typed questions and the error lines.
#include "copy/console_copy_dialog.h"

#include <algorithm>
#include <cctype>

namespace {

// Shows a running copy on one stream and puts the job's questions there. The setters store the
// phase, item or position and call redraw, which builds the whole progress line from those fields.
// Only the redrawn display has that line; the lines display prints phase texts one below another.
// Notes and questions first call clear_line, and line_shown_ tells whether a progress line is on
// the screen. A question is repeated until the typed line is understood or the input ends, unless
// a policy answers it beforehand.
constexpr auto redraw_interval = std::chrono::milliseconds(100);
// The item is cut from the left to keep the progress line short.
constexpr std::size_t item_width = 48;

// Lower case with the blanks at both ends removed: "  Yes to All " gives "yes to all". A blank
// line gives an empty word, which matches no answer, so the question is put again.
std::string normalized(const std::string& line) {
    std::string text;
    // std::tolower is undefined for negative values, which a plain char can have for bytes above
    // 127.
    for (char c : line) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string short_item(const std::string& item) {
    if (item.size() <= item_width) return item;
    // The three dots count towards the width: of 60 bytes the last 45 are kept, which makes 48 in
    // all.
    return "..." + item.substr(item.size() - (item_width - 3));
}

// The average since the start, not the current speed: 5242880 bytes in 2 seconds give "2.5 MB/s".
// With no time elapsed the text is empty, which avoids a division by zero and makes redraw leave
// the rate out.
std::string rate_text(std::uint64_t bytes, std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (seconds <= 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB/s", static_cast<double>(bytes) / seconds / 1048576.0);
    return text;
}

}  // namespace

// The single letters must stay distinct: "a" is yes to all and "n" is no, so abort takes "b" and
// no to all takes "l". They have to agree with the brackets in the text of ask_overwrite.
std::optional<int> overwrite_answer_of(const std::string& line) {
    const std::string word = normalized(line);
    if (word == "y" || word == "yes") return overwrite_answer::yes;
    if (word == "a" || word == "all" || word == "yes to all") return overwrite_answer::yes_to_all;
    if (word == "n" || word == "no") return overwrite_answer::no;
    if (word == "l" || word == "none" || word == "no to all") return overwrite_answer::no_to_all;
    if (word == "b" || word == "abort") return overwrite_answer::abort;
    return std::nullopt;
}

std::optional<int> retry_answer_of(const std::string& line) {
    const std::string word = normalized(line);
    if (word == "r" || word == "retry") return retry_answer::retry;
    if (word == "c" || word == "cancel") return retry_answer::cancel;
    return std::nullopt;
}

console_copy_dialog::console_copy_dialog(std::FILE* err, progress_display display, overwrite_policy overwrite,
                                         retry_policy retry, line_source read_line, byte_count copied_bytes)
    : err_(err),
      display_(display),
      overwrite_(overwrite),
      retry_(retry),
      read_line_(std::move(read_line)),
      copied_bytes_(std::move(copied_bytes)) {}

void console_copy_dialog::set_phase_text(const std::string& text) {
    phase_ = text;
    item_.clear();
    // The rate is measured from here. The phase is recognised by its exact text, here and in
    // redraw, so both literals must stay equal to the one copy_job passes.
    if (text == "Copying files...") copy_started_ = std::chrono::steady_clock::now();
    if (display_ == progress_display::lines) {
        std::fprintf(err_, "%s\n", text.c_str());
        std::fflush(err_);
        return;
    }
    redraw(true);
}

void console_copy_dialog::set_item_text(const std::string& text) {
    item_ = text;
    redraw(false);
}

void console_copy_dialog::set_progress(std::uint32_t position) {
    position_ = position;
    redraw(false);
}

int console_copy_dialog::ask_overwrite(const std::string& target_path) {
    switch (overwrite_) {
        case overwrite_policy::all: return overwrite_answer::yes_to_all;
        case overwrite_policy::none: return overwrite_answer::no_to_all;
        case overwrite_policy::ask: break;
    }
    const std::string question = "The file '" + target_path +
                                 "'\nalready exists. Do you want overwrite it?\n"
                                 "[y]es, yes to [a]ll, [n]o, no to al[l], a[b]ort? ";
    for (;;) {
        const auto line = ask(question);
        // The end of the input closes the prompt, which means Abort.
        if (!line) return overwrite_answer::abort;
        if (const auto answer = overwrite_answer_of(*line)) return *answer;
    }
}

int console_copy_dialog::ask_retry(const std::string& text) {
    // Nobody is asked under this policy, so the text is printed as an error before the cancel is
    // returned.
    if (retry_ == retry_policy::cancel) {
        report_error(text);
        return retry_answer::cancel;
    }
    for (;;) {
        const auto line = ask(text + "\n[r]etry, [c]ancel? ");
        if (!line) return retry_answer::cancel;
        if (const auto answer = retry_answer_of(*line)) return *answer;
    }
}

void console_copy_dialog::report_error(const std::string& text) {
    error_reported_ = true;
    report_note(text);
}

void console_copy_dialog::report_note(const std::string& text) {
    clear_line();
    std::fprintf(err_, "%s\n", text.c_str());
    std::fflush(err_);
    // clear_line took the progress line away, so it is drawn again below the text.
    if (display_ == progress_display::redrawn) redraw(true);
}

void console_copy_dialog::report_skipped(const skipped_kinds& skipped) { skipped_ = skipped; }

void console_copy_dialog::close_when_done() {
    if (display_ == progress_display::redrawn && line_shown_) {
        // Forced, so that a last change held back by the redraw interval still appears. The line
        // end then leaves the line standing and moves the cursor below it.
        redraw(true);
        std::fputc('\n', err_);
        std::fflush(err_);
        line_shown_ = false;
    }
}

std::optional<std::string> console_copy_dialog::ask(const std::string& question) {
    clear_line();
    std::fputs(question.c_str(), err_);
    std::fflush(err_);
    // Without a line source the question counts as unanswered, just as at the end of the input.
    auto line = read_line_ ? read_line_() : std::nullopt;
    // No Enter was typed in this case, so the cursor is still behind the question.
    if (!line) std::fputc('\n', err_);
    return line;
}

void console_copy_dialog::clear_line() {
    if (!line_shown_) return;
    // Back to the first column, then the escape sequence erases up to the end of the line.
    std::fputs("\r\x1b[K", err_);
    line_shown_ = false;
}

void console_copy_dialog::redraw(bool even_if_recent) {
    if (display_ != progress_display::redrawn) return;
    const auto now = std::chrono::steady_clock::now();
    // The interval holds back only a line that is still on the screen. After a question has
    // cleared it, the next change draws it at once.
    if (!even_if_recent && line_shown_ && now - last_redraw_ < redraw_interval) return;
    last_redraw_ = now;
    // With a range of 400, position 200 gives 50 percent; a position past the range is held at
    // 100.
    const unsigned percent = std::min<unsigned>(position_ * 100 / progress_range, 100);
    std::string line = "\r" + phase_;
    if (phase_ == "Copying files...") {
        line += " " + std::to_string(percent) + "%";
        const std::string rate = rate_text(copied_bytes_ ? copied_bytes_() : 0, now - copy_started_);
        if (!rate.empty()) line += " " + rate;
    }
    if (!item_.empty()) line += " " + short_item(item_);
    // Erases what is left of a longer earlier line. No line end follows, so the next redraw starts
    // on the same row.
    line += "\x1b[K";
    std::fputs(line.c_str(), err_);
    std::fflush(err_);
    line_shown_ = true;
}
