// error_box: the box, and the immediate end of the process on "Yes".
#include "shell/error_box.h"

std::string error_box_text(const std::string& message) { return message + error_box_question; }

int error_box(HWND owner, const std::string& message, const std::function<void()>& before_end, bool no_by_default) {
    const std::string text = error_box_text(message);
    const UINT buttons = MB_ICONSTOP | MB_YESNO | (no_by_default ? MB_DEFBUTTON2 : 0);
    const int answer = MessageBoxA(owner, text.c_str(), error_box_caption, buttons);
    if (answer == IDYES) {
        // Straight to the system: no destructor runs, so the settings stay as they
        // were at start-up, and a running copy worker ends with the process.
        if (before_end) before_end();
        ExitProcess(static_cast<UINT>(-1));
    }
    return answer;
}
