// overwrite_prompt: the five-answer question whether an existing target is replaced (dialog 215).
#pragma once
#include <windows.h>

#include <string>
#include <utility>

#include "copy/overwrite_answer.h"
#include "kit/dialog.h"

class overwrite_prompt final : public kit::dialog {
public:
    // Classic: the texts in the code page, the question icon, the template as it is.
    overwrite_prompt(std::string message, std::string caption)
        : message_(std::move(message)), caption_(std::move(caption)) {}
    // Modern: wide texts shown as they are (an '&' in a name stays), the warning
    // icon, the window grown to fit the text, and "&No", which keeps the file, as
    // the default button.
    overwrite_prompt(std::wstring message, std::wstring caption)
        : modern_(true), wide_message_(std::move(message)), wide_caption_(std::move(caption)) {}

    // Runs the prompt modally over `owner`. A prompt that cannot be shown gives abort.
    overwrite_answer ask(HWND owner);

protected:
    bool process_message(kit::message& m, LRESULT& result) override;

private:
    void show_modern(HWND window);
    void fit_text(HWND window);

    bool modern_ = false;
    std::string message_;
    std::string caption_;
    std::wstring wide_message_;
    std::wstring wide_caption_;
    overwrite_answer answer_ = overwrite_answer::abort;
};

// The answer of a button of the prompt; none (false) for any other control.
bool overwrite_answer_of_button(int control_id, overwrite_answer& answer) noexcept;
