// copy_questions: the classic questions with their own texts, the modern ones
// from modern_copy_questions under the program's caption.
#include "copy/win32/copy_questions.h"

#include "base/wide_text.h"
#include "copy/win32/modern_copy_questions.h"
#include "copy/win32/overwrite_prompt.h"
#include "kit/notice_box.h"

namespace {

// Supplies the two sets of answers and texts that a progress window works with, one per program
// mode. make_copy_questions picks one, and the dialog then calls it through the copy_questions
// interface without testing the mode again. The yes-or-no methods steer the dialog: whether facts
// go with the overwrite question, whether failures get a box each or a closing report, and who
// moves the bar. The modern set holds a classic one to fall back on for an overwrite question
// without facts.
class classic_questions final : public copy_questions {
public:
    bool confirm_cancel(HWND owner, const std::string&) override {
        return MessageBoxA(owner, classic_copy::cancel_question, classic_copy::cancel_caption,
                           MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    overwrite_answer ask_overwrite(HWND owner, const std::string& target_path, const copied_file_facts*) override {
        overwrite_prompt prompt("The file '" + target_path + "'\nalready exists. Do you want overwrite it?",
                                classic_copy::overwrite_caption);
        return prompt.ask(owner);
    }
    int ask_retry(HWND owner, const std::string& failure_text) override {
        return MessageBoxA(owner, failure_text.c_str(), nullptr, MB_ICONWARNING | MB_RETRYCANCEL);
    }
    void set_text(HWND control, const std::string& text) override { SetWindowTextA(control, text.c_str()); }
    bool sends_file_facts() const override { return false; }
    bool shows_each_failure() const override { return true; }
    bool shows_report() const override { return false; }
    std::string phase_text(copy_phase, const std::string& job_text) const override { return job_text; }
    bool shows_counts() const override { return false; }
};

// Failures are not boxed one by one here, so shows_each_failure and shows_report have to stay
// opposite, or a failure would be shown twice or not at all.
class modern_questions final : public copy_questions {
public:
    bool confirm_cancel(HWND owner, const std::string& target_folder) override {
        return modern_copy::confirm_cancel(owner, target_folder);
    }
    overwrite_answer ask_overwrite(HWND owner, const std::string& target_path,
                                   const copied_file_facts* source) override {
        // The dialog's plain ask_overwrite sends no facts, so source can be null; the modern text
        // dereferences it and cannot be built then.
        if (!source) return classic_.ask_overwrite(owner, target_path, source);
        overwrite_prompt prompt(modern_copy::overwrite_text(target_path, *source),
                                wide_of(kit::notice_caption, CP_UTF8));
        return prompt.ask(owner);
    }
    int ask_retry(HWND owner, const std::string& failure_text) override {
        return modern_copy::ask_retry(owner, failure_text);
    }
    // Names are UTF-8; what is not UTF-8 is read in the code page.
    void set_text(HWND control, const std::string& text) override { SetWindowTextW(control, wide_name(text).c_str()); }
    bool sends_file_facts() const override { return true; }
    bool shows_each_failure() const override { return false; }
    bool shows_report() const override { return true; }
    // The job's own text is ignored; the phase set by the last set_phase decides.
    std::string phase_text(copy_phase phase, const std::string&) const override {
        switch (phase) {
            case copy_phase::prepare_file_list: return "Counting the files to copy...";
            case copy_phase::make_directory_tree: return "Making the folders...";
            case copy_phase::copy_files: return "Copying files...";
        }
        // Reached only for a value outside the three phases, which leaves the line empty.
        return {};
    }
    // True makes the dialog create the counts line and start its timer, and makes set_progress
    // leave the bar to that timer.
    bool shows_counts() const override { return true; }

private:
    classic_questions classic_;
};

}  // namespace

// Any mode other than modern gets the classic questions.
std::unique_ptr<copy_questions> make_copy_questions(program_mode mode) {
    if (mode == program_mode::modern) return std::make_unique<modern_questions>();
    return std::make_unique<classic_questions>();
}
