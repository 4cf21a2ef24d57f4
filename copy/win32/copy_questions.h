// copy_questions: what a copy's mode decides in its progress window, chosen
// once when the window is made: the texts of its questions, how it shows
// names, whether it shows each failure as it comes or a report at the end.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "base/program_mode.h"
#include "copy/copy_dialog.h"
#include "copy/overwrite_answer.h"

class copy_questions {
public:
    virtual ~copy_questions() = default;

    // Whether a copy that is not finished stops: true for Yes.
    virtual bool confirm_cancel(HWND owner, const std::string& target_folder) = 0;
    // The copied file's facts, where the dialog sends them (see sends_file_facts).
    virtual overwrite_answer ask_overwrite(HWND owner, const std::string& target_path,
                                           const copied_file_facts* source) = 0;
    // IDRETRY or IDCANCEL.
    virtual int ask_retry(HWND owner, const std::string& failure_text) = 0;
    // Names and phase texts in a control of the window.
    virtual void set_text(HWND control, const std::string& text) = 0;
    // The overwrite question goes with the size and time of the file being copied.
    virtual bool sends_file_facts() const = 0;
    // Each failure is shown as it comes, rather than in the report at the end.
    virtual bool shows_each_failure() const = 0;
    // What did not arrive as asked is shown in a report window once the copy has ended.
    virtual bool shows_report() const = 0;
    // The phase line's text for a phase the job names with `job_text`.
    virtual std::string phase_text(copy_phase phase, const std::string& job_text) const = 0;
    // Items and bytes of the whole, speed and time left under a bar weighted by
    // items and bytes, rather than the job's bar of bytes alone.
    virtual bool shows_counts() const = 0;
};

// The texts of a classic copy's questions, as they always were.
namespace classic_copy {
inline constexpr const char* cancel_question = "Operation not complited. Do you want cancel operation?";
inline constexpr const char* cancel_caption = "Warning";
inline constexpr const char* overwrite_caption = "Warning!";
}  // namespace classic_copy

// The one place where the window's mode picks its questions.
std::unique_ptr<copy_questions> make_copy_questions(program_mode mode);
