// console_copy_dialog: the progress line, the typed questions and the error lines.
#include "cli/console_copy_dialog.h"

#include <algorithm>
#include <cctype>

#include "cli/display_width.h"
#include "cli/host_console.h"

namespace {

// Shows a running copy on one output stream and turns typed lines into answers for it. Setters
// store the phase, item and position, then pass through redraw, which paints one line in place and
// drops updates that come too soon. Questions and messages first erase that line, so shown_width_
// must match what is on screen at every step. A question repeats until a parser accepts the line
// or the input ends, and stop_ records whether it ended the copy.
constexpr auto redraw_interval = std::chrono::milliseconds(100);
// The item is cut from the left to keep the progress line short.
constexpr std::size_t item_width = 48;

std::string normalized(const std::string& line) {
    std::string text;
    for (char c : line) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    // The earlier npos check guarantees a last character too. For " Y\r" first and last are both
    // 1, so the length is 1 and the result "y".
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string rate_text(std::uint64_t bytes, std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // No time may have passed at the first redraw of the copy phase; an empty text leaves the rate
    // out and avoids dividing by zero.
    if (seconds <= 0) return {};
    char text[32];
    // 52428800 bytes in 2 seconds give "25.0 MB/s", as a megabyte here is 1048576 bytes.
    std::snprintf(text, sizeof text, "%.1f MB/s", static_cast<double>(bytes) / seconds / 1048576.0);
    return text;
}

}  // namespace

std::optional<overwrite_answer> overwrite_answer_of(const std::string& line) {
    const std::string word = normalized(line);
    if (word == "y" || word == "yes") return overwrite_answer::yes;
    if (word == "a" || word == "all" || word == "yes to all") return overwrite_answer::yes_to_all;
    if (word == "n" || word == "no") return overwrite_answer::no;
    if (word == "l" || word == "none" || word == "no to all") return overwrite_answer::no_to_all;
    if (word == "b" || word == "abort") return overwrite_answer::abort;
    return std::nullopt;
}

namespace {

// The answer as a number, as the questions share their loop.
std::optional<int> overwrite_code_of(const std::string& line) {
    const auto answer = overwrite_answer_of(line);
    if (!answer) return std::nullopt;
    return static_cast<int>(*answer);
}

}  // namespace

std::optional<int> retry_answer_of(const std::string& line) {
    const std::string word = normalized(line);
    if (word == "r" || word == "retry") return retry_answer::retry;
    if (word == "c" || word == "cancel") return retry_answer::cancel;
    return std::nullopt;
}

console_copy_dialog::console_copy_dialog(std::FILE* err, progress_display display, std::size_t line_width,
                                         overwrite_policy overwrite, retry_policy retry, line_source read_line,
                                         byte_count copied_bytes)
    : err_(err),
      display_(display),
      line_width_(line_width),
      overwrite_(overwrite),
      retry_(retry),
      read_line_(std::move(read_line)),
      copied_bytes_(std::move(copied_bytes)) {}

void console_copy_dialog::set_phase(copy_phase phase) {
    copying_ = phase == copy_phase::copy_files;
    // The rate is an average since this moment, so time spent in other phases does not lower it.
    if (copying_) copy_started_ = std::chrono::steady_clock::now();
}

void console_copy_dialog::set_phase_text(const std::string& text) {
    phase_ = text;
    // The item belonged to the phase before and would otherwise show beside the new text.
    item_.clear();
    if (display_ == progress_display::lines) {
        put(text + "\n");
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

overwrite_answer console_copy_dialog::ask_overwrite(const std::string& target_path) {
    switch (overwrite_) {
        case overwrite_policy::all: return overwrite_answer::yes_to_all;
        case overwrite_policy::none: return overwrite_answer::no_to_all;
        case overwrite_policy::ask: break;
    }
    const std::string question = "The file '" + target_path +
                                 "'\nalready exists. Do you want overwrite it?\n"
                                 "[y]es, yes to [a]ll, [n]o, no to al[l], a[b]ort? ";
    // The end of the input closes the prompt, which means Abort.
    return known_overwrite_answer(
        ask_until_answered(question, overwrite_code_of, static_cast<int>(overwrite_answer::abort)));
}

int console_copy_dialog::ask_retry(const std::string& text) {
    // Without a question stop_ stays none, so this cancel shows up through error_reported_
    // instead.
    if (retry_ == retry_policy::cancel) {
        report_error(text);
        return retry_answer::cancel;
    }
    return ask_until_answered(text + "\n[r]etry, [c]ancel? ", retry_answer_of, retry_answer::cancel);
}

void console_copy_dialog::report_error(const std::string& text) {
    error_reported_ = true;
    report_note(text);
}

void console_copy_dialog::report_note(const std::string& text) {
    // Erasing first keeps the message from mixing with a longer progress line; in lines mode
    // nothing is shown and this does nothing.
    clear_line();
    put(text + "\n");
    if (display_ == progress_display::redrawn) redraw(true);
}

void console_copy_dialog::report_skipped(const skipped_kinds& skipped) { skipped_ = skipped; }

void console_copy_dialog::close_when_done() {
    if (display_ == progress_display::redrawn && shown_width_ > 0) {
        // Forced, because the last updates may have been dropped by the interval. The line break
        // keeps later output off this line, and the zero width makes a second call do nothing.
        redraw(true);
        put("\n");
        shown_width_ = 0;
    }
}

std::optional<std::string> console_copy_dialog::ask(const std::string& question) {
    // This also sets shown_width_ to 0, so the first update after the answer is drawn without
    // waiting for the interval.
    clear_line();
    put(question);
    auto line = read_line_ ? read_line_() : std::nullopt;
    // Nobody typed a line end here, so the cursor would stay behind the question.
    if (!line) put("\n");
    return line;
}

// The parser's numbers and stop must come from the same set of answers, since they are compared
// directly.
int console_copy_dialog::ask_until_answered(const std::string& question, answer_parser answer_of, int stop) {
    for (;;) {
        const auto line = ask(question);
        if (!line) {
            stop_ = question_stop::input_ended;
            return stop;
        }
        if (const auto answer = answer_of(*line)) {
            // Other answers, such as No, let the copy go on and leave stop_ alone.
            if (*answer == stop) stop_ = question_stop::answered;
            return *answer;
        }
    }
}

void console_copy_dialog::put(const std::string& text) {
    write_out(err_, text);
    // Progress lines and questions have no line end, so a buffered stream could hold them back.
    std::fflush(err_);
}

void console_copy_dialog::clear_line() {
    if (shown_width_ == 0) return;
    put("\r" + std::string(shown_width_, ' ') + "\r");
    shown_width_ = 0;
}

void console_copy_dialog::redraw(bool even_if_recent) {
    if (display_ != progress_display::redrawn) return;
    const auto now = std::chrono::steady_clock::now();
    // With no line on screen the interval does not count, so progress returns at once after a
    // message or question.
    if (!even_if_recent && shown_width_ > 0 && now - last_redraw_ < redraw_interval) return;
    last_redraw_ = now;
    const unsigned percent = std::min<unsigned>(position_ * 100 / progress_range, 100);
    std::string line = phase_;
    if (copying_) {
        line += " " + std::to_string(percent) + "%";
        const std::string rate = rate_text(copied_bytes_ ? copied_bytes_() : 0, now - copy_started_);
        if (!rate.empty()) line += " " + rate;
    }
    if (!item_.empty()) {
        // The item takes the room the line has left, keeping its end.
        std::size_t room = item_width;
        if (line_width_ > 0) {
            // The one extra column is the space before the item. With a limit of 60 and 21 columns
            // already used, room becomes min(48, 60 - 22) = 38.
            const std::size_t used = display_width(line) + 1;
            room = std::min(room, line_width_ > used ? line_width_ - used : 0);
        }
        if (room > 0) line += " " + keep_end_within(item_, room);
    }
    // The phase text alone can exceed the limit, even when the item got no room.
    if (line_width_ > 0) line = cut_to_width(line, line_width_);
    const std::size_t width = display_width(line);
    // What is left of a longer line before goes under spaces.
    if (width < shown_width_) line.append(shown_width_ - width, ' ');
    put("\r" + line);
    // At least 1, so that even an empty line counts as shown and is ended by close_when_done.
    shown_width_ = std::max<std::size_t>(width, 1);
}
