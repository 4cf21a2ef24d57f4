// copy_report_window: the template, the controls, the list and the saved file.
#include "copy/win32/copy_report_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/utf8_text.h"
#include "base/wide_text.h"
#include "copy/copy_report_lines.h"
#include "kit/dialog_template.h"

namespace {

// Names on the volume are UTF-8 when they are valid UTF-8, else bytes of the code page.
std::string as_utf8(std::string_view text) {
    // The validity check comes first because utf8_of_ansi would convert text that is already UTF-8
    // a second time and turn each accented letter into several wrong ones.
    return is_utf8(text) ? std::string(text) : utf8_of_ansi(text);
}

std::wstring wide(std::string_view text) { return wide_of(as_utf8(text), CP_UTF8); }

// One line: control characters and line breaks as spaces.
std::string one_line(std::string_view text) {
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so the loop cannot cut one
    // apart. The cast to unsigned matters for the same bytes: as signed char they would be
    // negative, count as below 0x20 and become spaces.
    std::string line = as_utf8(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Text made only of control characters or spaces comes back empty.
    return line;
}

// The size the window opens with, in dialog units. process_message takes the resulting window size
// as the smallest allowed, so it must leave room for the list between the counts and the buttons.
constexpr short template_width = 480;
constexpr short template_height = 270;

// Placement in dialog units, from the client area's edges.
constexpr int margin = 7;
constexpr int heading_height = 18;
// The rows are fixed by hand and must not overlap: the heading runs from 7 to 25, the counts from
// 27 to 37, and the list starts at 41. A taller heading means moving both tops down.
constexpr int counts_top = margin + 20;
constexpr int counts_height = 10;
constexpr int list_top = margin + 34;
constexpr int button_height = 14;
constexpr int button_gap = 6;
constexpr int close_width = 56;
constexpr int save_width = 68;

// The size grip in the lower right corner.
constexpr int size_grip = 1005;

}  // namespace

// The outcomes with a case of their own need words around the detail or in its place; the others
// show their detail as it is, made into one line.
std::string report_reason(const report_item& item) {
    switch (item.outcome) {
        case report_outcome::left_out:
            return one_line(item.detail) + ": a copy makes only files and folders";
        case report_outcome::mapped:
            return "the name holds characters Windows does not allow in names (" + one_line(item.detail) + ")";
        case report_outcome::not_reached:
            return item.detail.empty() ? "the copy ended before it came to this item" : one_line(item.detail);
        default: return one_line(item.detail);
    }
}

// The folder gets a closing backslash before the comparison, so that only whole folder names
// match: for "D:\out", the target "D:\out\a\b.txt" shows as "a\b.txt", but "D:\output\b.txt" stays
// whole. The comparison is by bytes, so a folder written in other letter case also leaves the full
// path, as does an empty folder.
std::string shown_target(const std::string& target, const std::string& target_folder) {
    std::string folder = target_folder;
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    if (!folder.empty() && target.size() > folder.size() && target.compare(0, folder.size(), folder) == 0)
        return target.substr(folder.size());
    return target;
}

std::string report_heading(const copy_report& report) {
    const std::size_t n = report.items().size();
    std::string text = "The copy is finished.";
    if (!report.early_end().empty()) {
        // The reason may be the system's own sentence, full stop included.
        text = "The copy ended early: " + one_line(report.early_end());
        // one_line has already dropped the line break that system messages end with, so the last
        // character is the sentence's own. The text is never empty here because of its fixed
        // beginning.
        if (text.back() != '.') text += '.';
    }
    if (n > 0)
        text += " " + std::to_string(n) +
                (n == 1 ? " item was not copied as it is on the volume:"
                        : " items were not copied as they are on the volume:");
    return text;
}

std::string report_counts(const copy_report& report) {
    std::string text;
    // Walks the outcomes by number, here and in fill_list, so they must run from 0 to
    // report_outcome_count - 1 without gaps; an outcome outside that range would appear neither in
    // the counts nor in the list.
    for (std::size_t g = 0; g < report_outcome_count; ++g) {
        const auto outcome = static_cast<report_outcome>(g);
        if (report.count(outcome) == 0) continue;
        if (!text.empty()) text += "     ";
        text += std::string(report_group_title(outcome)) + ": " + std::to_string(report.count(outcome));
    }
    return text;
}

std::string saved_report_text(const copy_report& report) {
    report_text_style style;
    // Both go through one_line, so a line break inside a name or message cannot split a report
    // line, and bytes of the code page reach the file as UTF-8.
    style.name = [](std::string_view name) { return one_line(name); };
    style.message = [](std::string_view text) { return one_line(text); };
    style.with_targets = true;
    const std::string lines = copy_report_lines(report, style);
    std::string text;
    // Puts a CR before each LF, so copy_report_lines has to end its lines with a bare LF; a CR LF
    // from there would become CR CR LF.
    for (char c : lines) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

void copy_report_window::show(HWND owner) {
    const std::wstring title = wide_of(copy_report_caption, CP_UTF8);
    // A long report wants a bigger window: it can be sized and maximised.
    const std::vector<WORD> words =
        kit::empty_dialog_template(DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX,
                                   template_width, template_height, title);
    run_modal(owner, reinterpret_cast<const DLGTEMPLATE*>(words.data()));
}

bool copy_report_window::process_message(kit::message& m, LRESULT& result) {
    switch (m.id) {
        case WM_INITDIALOG:
            create_controls();
            fill_list();
            {
                RECT frame{};
                // The outer size is taken, frame and caption included, because ptMinTrackSize is
                // measured that way too.
                GetWindowRect(m.window, &frame);
                minimum_size_ = {frame.right - frame.left, frame.bottom - frame.top};
            }
            // FALSE tells the dialog manager to leave the focus where it was just set; with TRUE
            // it would move to the first tab stop, the list.
            SetFocus(item(IDOK));
            result = FALSE;
            return true;
        case WM_SIZE:
            // A minimised window reports an empty client area; laying out for it would only
            // squeeze the controls to nothing.
            if (m.wparam != SIZE_MINIMIZED) place_controls(LOWORD(m.lparam), HIWORD(m.lparam));
            return false;
        // Windows also sends this while the window is being created, before WM_INITDIALOG has
        // recorded a size. minimum_size_ is still zero then, and the system's limits stay.
        case WM_GETMINMAXINFO:
            // The size it opens with is the least that shows every control.
            if (minimum_size_.cx > 0) {
                auto* limits = reinterpret_cast<MINMAXINFO*>(m.lparam);
                limits->ptMinTrackSize = {minimum_size_.cx, minimum_size_.cy};
            }
            return false;
        case WM_COMMAND:
            switch (LOWORD(m.wparam)) {
                case IDOK:
                // No control has the id IDCANCEL; it comes from the Esc key and the close box.
                case IDCANCEL: end_dialog(LOWORD(m.wparam)); return true;
                case copy_report_save: save(); return true;
                default: return false;
            }
        default: return false;
    }
}

// The controls are created with empty rectangles and get their places from place_controls at the
// end. The order of creation is the tab order: list, Save, Close.
void copy_report_window::create_controls() {
    HWND window = handle();
    // Windows made with CreateWindowExW start with the system font, so each control is handed the
    // dialog's font.
    const auto font = static_cast<WPARAM>(SendMessageW(window, WM_GETFONT, 0, 0));
    const auto make = [&](const wchar_t* class_name, const std::wstring& text, DWORD style, DWORD ex_style, int id,
                          RECT units) {
        MapDialogRect(window, &units);
        HWND control = CreateWindowExW(ex_style, class_name, text.c_str(), WS_CHILD | WS_VISIBLE | style, units.left,
                                       units.top, units.right - units.left, units.bottom - units.top, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessageW(control, WM_SETFONT, font, TRUE);
        return control;
    };
    constexpr RECT none{0, 0, 0, 0};
    // SS_NOPREFIX keeps an "&" in the text visible instead of underlining the next letter.
    make(L"STATIC", wide(report_heading(report_)), SS_LEFT | SS_NOPREFIX, 0, copy_report_heading, none);
    make(L"STATIC", wide(report_counts(report_)), SS_LEFT | SS_NOPREFIX, 0, copy_report_counts, none);
    HWND list = make(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP | WS_BORDER,
                     0, copy_report_list, none);
    // A mask of 0 in wParam means that the styles in lParam are applied as a whole.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    make(L"BUTTON", L"&Save as text...", BS_PUSHBUTTON | WS_TABSTOP, 0, copy_report_save, none);
    make(L"BUTTON", L"Close", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, IDOK, none);
    make(L"SCROLLBAR", L"", SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, 0, size_grip, none);
    SendMessageW(window, DM_SETDEFID, IDOK, 0);
    RECT client{};
    GetClientRect(window, &client);
    place_controls(client.right, client.bottom);
}

// The texts keep the top and the full width, the buttons the lower right
// corner, and the list takes the rest.
void copy_report_window::place_controls(int width, int height) {
    HWND window = handle();
    // One RECT carries three measures: MapDialogRect scales left and right by the font's width and
    // top and bottom by its height. The margin and the gap are therefore horizontal measures, also
    // where they are used vertically.
    RECT units{margin, button_height, button_gap, 0};
    MapDialogRect(window, &units);
    const int edge = units.left;
    const int button_h = units.top;
    const int gap = units.right;
    const auto px = [window](int x, int y) {
        RECT r{0, 0, x, y};
        MapDialogRect(window, &r);
        return POINT{r.right, r.bottom};
    };
    const POINT heading = px(0, heading_height);
    const POINT counts = px(0, counts_top);
    const POINT counts_h = px(0, counts_height);
    const POINT list = px(0, list_top);
    const POINT close = px(close_width, 0);
    const POINT save = px(save_width, 0);
    const int inner = std::max(0, width - 2 * edge);
    // Laid out from the bottom up. If a unit were one pixel, a client area of 480 by 270 would
    // give buttons_top 270 - 7 - 14 = 249, a list height of 249 - 6 - 41 = 202, Close from 417 to
    // 473 and Save from 343 to 411.
    const int buttons_top = height - edge - button_h;
    const auto put = [window](int id, int x, int y, int w, int h) {
        SetWindowPos(GetDlgItem(window, id), nullptr, x, y, std::max(w, 0), std::max(h, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    put(copy_report_heading, edge, edge, inner, heading.y);
    put(copy_report_counts, edge, counts.y, inner, counts_h.y);
    put(copy_report_list, edge, list.y, inner, buttons_top - gap - list.y);
    put(IDOK, width - edge - close.x, buttons_top, close.x, button_h);
    put(copy_report_save, width - edge - close.x - gap - save.x, buttons_top, save.x, button_h);
    const int grip_w = GetSystemMetrics(SM_CXVSCROLL);
    const int grip_h = GetSystemMetrics(SM_CYHSCROLL);
    put(size_grip, width - grip_w, height - grip_h, grip_w, grip_h);
    // A maximised window cannot be sized by its corner, so the grip is hidden there.
    ShowWindow(GetDlgItem(window, size_grip), IsZoomed(window) ? SW_HIDE : SW_SHOW);
    InvalidateRect(window, nullptr, TRUE);
}

void copy_report_window::fill_list() {
    HWND list = item(copy_report_list);
    const wchar_t* titles[] = {L"What happened", L"Source", L"Target", L"Reason"};
    // In pixels, 950 together; a narrower list scrolls sideways.
    const int widths[] = {190, 170, 170, 420};
    for (int c = 0; c < 4; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(titles[c]);
        column.cx = widths[c];
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    int row = 0;
    // Grouped as the counts are.
    for (std::size_t g = 0; g < report_outcome_count; ++g) {
        // One pass over all items for each outcome, so items of the same outcome keep the report's
        // order.
        for (const report_item& entry : report_.items()) {
            if (static_cast<std::size_t>(entry.outcome) != g) continue;
            // The strings must live until the messages below are sent, as these get only pointers
            // to them.
            const std::wstring cells[] = {wide(report_group_title(entry.outcome)), wide(entry.source_path),
                                          wide(shown_target(entry.target, target_folder_)),
                                          wide(report_reason(entry))};
            LVITEMW line{};
            line.mask = LVIF_TEXT;
            line.iItem = row;
            line.pszText = const_cast<wchar_t*>(cells[0].c_str());
            const auto index = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&line));
            // A row that could not be inserted is left out and does not advance the row number, so
            // the next item takes its place.
            if (index < 0) continue;
            // Inserting an item sets only its first column; the other three need a message each.
            for (int c = 1; c < 4; ++c) {
                LVITEMW cell{};
                cell.iSubItem = c;
                cell.pszText = const_cast<wchar_t*>(cells[c].c_str());
                SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
            }
            ++row;
        }
    }
}

void copy_report_window::save() {
    std::wstring buffer(32768, L'\0');
    const wchar_t name[] = L"copy report.txt";
    // sizeof counts bytes and includes the terminating null, so the suggested name arrives
    // complete.
    std::memcpy(buffer.data(), name, sizeof name);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle();
    dialog.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrDefExt = L"txt";
    dialog.lpstrTitle = L"Save copy report";
    // OFN_OVERWRITEPROMPT has the box ask before an existing file is chosen, which is why
    // CREATE_ALWAYS below can replace it without a question. OFN_NOCHANGEDIR keeps the program's
    // current folder.
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&dialog)) return;
    const std::string text = saved_report_text(report_);
    HANDLE file = CreateFileW(buffer.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // Nothing is written without a valid handle, and a write that stored only part of the text
    // counts as failed.
    const bool saved = file != INVALID_HANDLE_VALUE &&
                       WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size();
    // Closed before the message box, since the file is opened without sharing and would stay
    // locked while the box is up.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!saved)
        MessageBoxW(handle(), (L"The report could not be saved as \"" + std::wstring(buffer.c_str()) +
                               L"\". Choose another folder or name and try again.")
                                  .c_str(),
                    wide_of(copy_report_caption, CP_UTF8).c_str(), MB_OK | MB_ICONWARNING);
}
