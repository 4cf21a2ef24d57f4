// drag_progress: a dialog made in memory; its bar counts bytes in thousandths.
#include "views/win32/drag_progress.h"

#include <commctrl.h>

#include <algorithm>

#include "kit/dialog_template.h"
#include "kit/explorer_sizes.h"
#include "kit/dialog.h"

namespace {

constexpr int id_name = 101;
constexpr int id_counts = 102;
constexpr int id_bar = 103;
// The bar's range and position are 32-bit, which byte counts can exceed, so it is given a fraction
// of this instead.
constexpr int bar_range = 1000;

}  // namespace

// The object is passed as the dialog's init parameter, through which procedure finds it again. If
// the window cannot be made the object still works: show and take_message do nothing, and
// cancelled stays false.
drag_progress::drag_progress(HWND owner, std::uint64_t total_bytes, std::size_t total_files)
    : template_(kit::empty_dialog_template(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 240, 62,
                                          drag_progress_caption)),
      total_bytes_(total_bytes),
      total_files_(total_files) {
    window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(template_.data()),
                                         owner, procedure, reinterpret_cast<LPARAM>(this));
    if (!window_) return;
    make_controls();
    ShowWindow(window_, SW_SHOW);
    // Paints the window now instead of at the next turn of a message loop.
    UpdateWindow(window_);
}

drag_progress::~drag_progress() {
    if (window_) DestroyWindow(window_);
}

void drag_progress::make_controls() {
    const auto font = static_cast<WPARAM>(SendMessageW(window_, WM_GETFONT, 0, 0));
    const auto place = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id, RECT r) {
        // The rectangles are in dialog units, which this turns into pixels by the dialog's font.
        MapDialogRect(window_, &r);
        HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, font, FALSE);
        return control;
    };
    name_ = place(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, id_name, RECT{8, 6, 232, 15});
    counts_ = place(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, id_counts, RECT{8, 16, 232, 25});
    bar_ = place(PROGRESS_CLASSW, L"", 0, id_bar, RECT{8, 27, 232, 37});
    SendMessageW(bar_, PBM_SETRANGE32, 0, bar_range);
    // With the id IDCANCEL, the button and the Esc key that IsDialogMessage translates both arrive
    // as the same WM_COMMAND.
    place(L"BUTTON", L"Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, IDCANCEL, RECT{182, 42, 232, 56});
    kit::center_window(window_, GetWindow(window_, GW_OWNER));
    show(0, 0, L"");
}

void drag_progress::show(std::uint64_t bytes_done, std::size_t files_started, const std::wstring& name) {
    if (!window_) return;
    // After a cancel the first line keeps saying "Cancelling...", while the counts and the bar
    // still move.
    if (!cancelled_) {
        const std::wstring copying = name.empty() ? L"Copying" : L"Copying '" + name + L"'";
        SetWindowTextW(name_, copying.c_str());
    }
    const std::wstring counts = short_size_text(bytes_done) + L" of " + short_size_text(total_bytes_) + L", file " +
                                std::to_wstring(files_started) + L" of " + std::to_wstring(total_files_);
    SetWindowTextW(counts_, counts.c_str());
    // Capped at the total, so reading more than was offered leaves the bar full, and a total of 0
    // gives 0 instead of a division by zero. 300 MB of 1200 MB gives 250.
    const std::uint64_t done = total_bytes_ ? std::min(bytes_done, total_bytes_) * bar_range / total_bytes_ : 0;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(done), 0);
}

// IsDialogMessageW has already dispatched a message it answers true for, so the caller must not
// dispatch it again.
bool drag_progress::take_message(MSG& message) { return window_ && IsDialogMessageW(window_, &message); }

INT_PTR CALLBACK drag_progress::procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    if (id == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lparam);
        return TRUE;
    }
    auto* self = reinterpret_cast<drag_progress*>(GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, such as WM_SETFONT, come before WM_INITDIALOG, when no pointer is stored yet.
    if (!self) return FALSE;
    if ((id == WM_COMMAND && LOWORD(wparam) == IDCANCEL) || id == WM_CLOSE) {
        // Only the flag is set here. The window stays up until its owner sees the flag and
        // destroys the object, and the disabled button shows that the press was taken.
        self->cancelled_ = true;
        EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
        SetWindowTextW(self->name_, L"Cancelling...");
        return TRUE;
    }
    return FALSE;
}
