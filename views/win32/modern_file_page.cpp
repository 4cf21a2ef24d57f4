// modern_file_page: the classic page's fields, then modern mode's words over them.
#include "views/win32/modern_file_page.h"

#include <string>

#include "kit/explorer_sizes.h"
#include "resources/resource_ids.h"
#include "views/win32/shell_file_types.h"

namespace {

// Tells this page's timer apart from any other that reaches tick.
constexpr UINT_PTR count_timer = 1;
// The figures are refreshed about five times a second while the count runs.
constexpr UINT count_interval_ms = 200;
// In dialog units, as the page's template: a line's step and the Size line's place.
constexpr int line_step = 13;
// Lines whose top is at or below this height are moved down, and the new line takes the room.
constexpr int contains_top = 79;

// Only exactly one takes the singular: 0 gives "0 files", 1 gives "1 file".
std::wstring counted(std::uint64_t n, const wchar_t* one, const wchar_t* many) {
    return count_text(n) + L" " + (n == 1 ? one : many);
}

// Converts dialog units to pixels by the page's own font. Zero stays zero, so a single height can
// be converted by passing it as one edge and reading that edge back.
RECT dialog_rect(HWND page, int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    MapDialogRect(page, &r);
    return r;
}

}  // namespace

kit::icon_handle modern_file_page::fill(HWND page) {
    // The base class fills every field first; the type and size set below replace what it wrote.
    kit::icon_handle icon = file_page::fill(page);
    const dir_entry& item = entry();
    SetDlgItemTextW(page, IDC_PAGE_TYPE, shell_type_name(item.name, item.kind).c_str());
    if (item.kind == item_kind::directory && volume_) {
        add_contains_line(page);
        count_ = std::make_unique<folder_count>(*volume_, item.item.id);
        // Shows the first figures at once instead of after the first timer interval. The line and
        // the count must both exist by now, since show_count writes to one from the other.
        show_count(page);
        SetTimer(page, count_timer, count_interval_ms, nullptr);
    } else if (item.kind == item_kind::directory) {
        // A folder without a volume cannot be counted, so its size is left blank.
        SetDlgItemTextW(page, IDC_PAGE_SIZE, L"");
    } else {
        SetDlgItemTextW(page, IDC_PAGE_SIZE, size_in_words(item.item.size).c_str());
    }
    return icon;
}

void modern_file_page::add_contains_line(HWND page) {
    const RECT step = dialog_rect(page, 0, 0, 0, line_step);
    const RECT line = dialog_rect(page, 0, contains_top, 0, 0);
    // Everything from the Size line's end down moves one line lower.
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        // GetWindowRect answers in screen coordinates, but a child is placed in its parent's. The
        // rectangle is converted as two points.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        if (r.top < line.top) continue;
        // Keeping the Z order matters to the loop, which walks the children in that order while
        // moving them.
        SetWindowPos(child, nullptr, r.left, r.top + step.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Windows created by hand start with the system font, so they are given the page's.
    const WPARAM font = static_cast<WPARAM>(SendMessageW(page, WM_GETFONT, 0, 0));
    const RECT label = dialog_rect(page, 7, contains_top, 47, contains_top + 9);
    const RECT value = dialog_rect(page, 48, contains_top, 220, contains_top + 10);
    // Created after the loop above, so the new line is not itself moved down.
    HWND label_window = CreateWindowExW(0, L"STATIC", L"Contains:", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, label.left,
                                        label.top, label.right - label.left, label.bottom - label.top, page,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PAGE_CONTAINS_LABEL)),
                                        nullptr, nullptr);
    contains_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, value.left, value.top,
                                value.right - value.left, value.bottom - value.top, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PAGE_CONTAINS)), nullptr, nullptr);
    SendMessageW(label_window, WM_SETFONT, font, FALSE);
    SendMessageW(contains_, WM_SETFONT, font, FALSE);
}

bool modern_file_page::show_count(HWND page) {
    // Answers true when there is nothing to count, which lets tick stop the timer.
    if (!count_) return true;
    // One tally serves both fields. While it runs the line reads, say, "12 files, 1 folder
    // (counting...)"; unreadable folders are mentioned only once it is done.
    const folder_tally tally = count_->tally();
    std::wstring contains = counted(tally.files, L"file", L"files") + L", " + counted(tally.folders, L"folder", L"folders");
    if (!tally.done) contains += L" (counting...)";
    else if (tally.incomplete) contains += L" (some folders could not be read)";
    SetWindowTextW(contains_, contains.c_str());
    SetDlgItemTextW(page, IDC_PAGE_SIZE, size_in_words(tally.bytes).c_str());
    return tally.done;
}

void modern_file_page::tick(HWND page, UINT_PTR timer) {
    if (timer != count_timer) return;
    // The last update is written before the timer ends, so the final figures are the ones left on
    // the page.
    if (show_count(page)) KillTimer(page, count_timer);
}
