// overwrite_prompt: its texts and icon, and the answer of each button.
#include "copy/win32/overwrite_prompt.h"

#include "copy/copy_dialog.h"
#include "resources/resource_ids.h"

// For an id that is none of the buttons, `answer` is left untouched, so process_message can pass
// answer_ itself for every WM_COMMAND.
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
    // Set anew for each question, so that an answer from an earlier call cannot be returned again.
    answer_ = overwrite_answer::abort;
    // "&No" is -1, which is also what DialogBoxParamA returns when it fails: the
    // answer travels in the object, the dialog's own result only says it ran.
    return run_modal(owner, IDD_OVERWRITE_PROMPT) == -1 ? overwrite_answer::abort : answer_;
}

bool overwrite_prompt::process_message(kit::message& m, LRESULT& result) {
    switch (m.id) {
        case WM_INITDIALOG:
            if (modern_) {
                show_modern(m.window);
                // The focus is on "&No".
                result = FALSE;
                return true;
            }
            // The classic form sets its caption and message through the ANSI functions, as text in
            // the code page; the modern form uses the wide strings.
            SendDlgItemMessageA(m.window, IDC_OVERWRITE_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)), 0);
            SetWindowTextA(m.window, caption_.c_str());
            SetDlgItemTextA(m.window, IDC_OVERWRITE_TEXT, message_.c_str());
            result = TRUE;
            return true;
        case WM_COMMAND: {
            if (!overwrite_answer_of_button(LOWORD(m.wparam), answer_)) return false;
            // The value only has to differ from -1, which ask takes as failure.
            end_dialog(IDOK);
            return true;
        }
        default: return false;
    }
}

// The order matters: fit_text measures with the text field's font and may make the window taller,
// so centring comes after it.
void overwrite_prompt::show_modern(HWND window) {
    SendDlgItemMessageW(window, IDC_OVERWRITE_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)), 0);
    SetWindowTextW(window, wide_caption_.c_str());
    HWND text = GetDlgItem(window, IDC_OVERWRITE_TEXT);
    // Without SS_NOPREFIX an "&" in a file name would vanish and underline the next letter.
    SetWindowLongPtrW(text, GWL_STYLE, GetWindowLongPtrW(text, GWL_STYLE) | SS_NOPREFIX);
    SetWindowTextW(text, wide_message_.c_str());
    fit_text(window);
    kit::center_window(window, GetWindow(window, GW_OWNER));
    SendMessageW(window, DM_SETDEFID, IDC_OVERWRITE_NO, 0);
    // Unlike a plain SetFocus, this message also moves the default button's border.
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, IDC_OVERWRITE_NO)), TRUE);
}

// The template's text field holds three lines; the buttons and the window's
// bottom move down by what the text needs beyond it.
void overwrite_prompt::fit_text(HWND window) {
    HWND text = GetDlgItem(window, IDC_OVERWRITE_TEXT);
    RECT field{};
    GetWindowRect(text, &field);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&field), 2);
    RECT needed = field;
    HDC dc = GetDC(text);
    // A fresh device context has the system font; measuring with that would give the wrong height.
    const HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing and extends the bottom of `needed`. DT_NOPREFIX matches the
    // field's style, so both treat "&" alike.
    DrawTextW(dc, wide_message_.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old_font);
    ReleaseDC(text, dc);
    // With a field 40 pixels high and text that needs 104, grow is 64: a button at 60 moves to 124
    // and the window gets 64 taller. Shorter text leaves the template's layout alone.
    const int grow = (needed.bottom - needed.top) - (field.bottom - field.top);
    if (grow <= 0) return;
    SetWindowPos(text, nullptr, 0, 0, field.right - field.left, needed.bottom - needed.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A button added to the template must be listed here too, or longer text would run over it.
    for (int id : {IDC_OVERWRITE_YES, IDC_OVERWRITE_YES_TO_ALL, IDC_OVERWRITE_NO, IDC_OVERWRITE_NO_TO_ALL,
                   IDC_OVERWRITE_ABORT}) {
        HWND button = GetDlgItem(window, id);
        RECT place{};
        GetWindowRect(button, &place);
        // GetWindowRect gives screen coordinates, while SetWindowPos places a child within its
        // parent's client area.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(button, nullptr, place.left, place.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
