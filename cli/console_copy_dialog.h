// console_copy_dialog: a copy shown on a console: progress and errors on
// standard error, the questions answered by policy or typed in.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "copy/copy_dialog.h"

// How existing targets are decided.
enum class overwrite_policy { ask, all, none };

// Progress redrawn in place on one line, or plain lines for phases and errors only.
enum class progress_display { redrawn, lines };

// Whether a full disk is asked about (Retry/Cancel) or cancels the copy.
enum class retry_policy { ask, cancel };

// How a question ended the copy: not at all, by the typed answer (Abort,
// Cancel), or by the end of the input before an answer.
enum class question_stop { none, answered, input_ended };

class console_copy_dialog final : public copy_dialog {
public:
    // One typed line without its line end; none at the end of the input.
    using line_source = std::function<std::optional<std::string>()>;
    // The bytes copied so far, asked on the worker thread while it calls the dialog.
    using byte_count = std::function<std::uint64_t()>;

    // A redrawn line is kept within line_width columns (0: no limit), so that
    // it never wraps and its carriage return still reaches its start.
    console_copy_dialog(std::FILE* err, progress_display display, std::size_t line_width, overwrite_policy overwrite,
                        retry_policy retry, line_source read_line, byte_count copied_bytes);
    console_copy_dialog(const console_copy_dialog&) = delete;
    console_copy_dialog& operator=(const console_copy_dialog&) = delete;

    void set_phase(copy_phase phase) override;
    void set_phase_text(const std::string& text) override;
    void set_item_text(const std::string& text) override;
    void set_progress(std::uint32_t position) override;
    overwrite_answer ask_overwrite(const std::string& target_path) override;
    int ask_retry(const std::string& text) override;
    void report_error(const std::string& text) override;
    void report_note(const std::string& text) override;
    void report_skipped(const skipped_kinds& skipped) override;
    void close_when_done() override;

    bool error_reported() const noexcept { return error_reported_; }
    question_stop stopped_at_question() const noexcept { return stop_; }
    // What the copy left out, for the line the tool prints at the end.
    const skipped_kinds& skipped() const noexcept { return skipped_; }

private:
    void redraw(bool even_if_recent);
    void clear_line();
    void put(const std::string& text);
    std::optional<std::string> ask(const std::string& question);
    // Asks until a line gives an answer; the end of the input, like the
    // answer stop itself, ends the copy.
    using answer_parser = std::optional<int> (*)(const std::string& line);
    int ask_until_answered(const std::string& question, answer_parser answer_of, int stop);

    std::FILE* err_;
    progress_display display_;
    std::size_t line_width_;
    overwrite_policy overwrite_;
    retry_policy retry_;
    line_source read_line_;
    byte_count copied_bytes_;

    std::string phase_;
    bool copying_ = false;  // the rate and percentage belong to the copy phase
    std::string item_;
    std::uint32_t position_ = 0;
    // Columns of the redrawn line on screen; 0 when none is shown. The line is
    // cleared by overwriting it with spaces: escape sequences are not taken by
    // every console (Wine's accepts the mode for them and prints them raw).
    std::size_t shown_width_ = 0;
    bool error_reported_ = false;
    question_stop stop_ = question_stop::none;
    skipped_kinds skipped_;
    std::chrono::steady_clock::time_point copy_started_{};
    std::chrono::steady_clock::time_point last_redraw_{};
};

// The answer a typed line gives to the overwrite question, if it is one:
// y(es), a(ll) for Yes to all, n(o), l (none) for No to all, b (abort).
std::optional<overwrite_answer> overwrite_answer_of(const std::string& line);
// The answer a typed line gives to the Retry/Cancel question, if it is one.
std::optional<int> retry_answer_of(const std::string& line);
