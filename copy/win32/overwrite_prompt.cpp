// overwrite_prompt: its texts and icon, and the answer of each button.
#include "copy/win32/overwrite_prompt.h"

#include "copy/copy_dialog.h"
#include "resources/resource_ids.h"

bool overwrite_answer_of_button(int control_id, overwrite_answer& answer) noexcept {
    switch (control_id) {
        case IDC_OVERWRITE_YES: answer = overwrite_answer::yes; return true;
        case IDC_OVERWRITE_YES_TO_ALL: answer = overwrite_answer::yes_to_all; return true;
        case IDC_OVERWRITE_NO: answer = overwrite_answer::no; return true;
        case IDC_OVERWRITE_NO_TO_ALL: answer = overwrite_answer::no_to_all; return true;
        // The Esc key and the close box mean "&Abort".
        case IDC_OVERWRITE_ABORT:
        case IDCANCEL: answer = overwrite_answer::abort; return true;
        default: return false;
    }
}

overwrite_answer overwrite_prompt::ask(HWND owner) {
    answer_ = overwrite_answer::abort;
    // "&No" is -1, which is also what DialogBoxParamA returns when it fails: the
    // answer travels in the object, the dialog's own result only says it ran.
    return run_modal(owner, IDD_OVERWRITE_PROMPT) == -1 ? overwrite_answer::abort : answer_;
}

bool overwrite_prompt::process_message(kit::message& m, LRESULT& result) {
    switch (m.id) {
        case WM_INITDIALOG:
            SendDlgItemMessageA(m.window, IDC_OVERWRITE_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)), 0);
            SetWindowTextA(m.window, caption_.c_str());
            SetDlgItemTextA(m.window, IDC_OVERWRITE_TEXT, message_.c_str());
            result = TRUE;
            return true;
        case WM_COMMAND: {
            if (!overwrite_answer_of_button(LOWORD(m.wparam), answer_)) return false;
            end_dialog(IDOK);
            return true;
        }
        default: return false;
    }
}
