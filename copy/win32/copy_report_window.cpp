// copy_report_window: the template, the controls, the list and the saved file.
#include "copy/win32/copy_report_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <vector>

#include "base/utf8_text.h"
#include "base/wide_text.h"
#include "copy/copy_report_lines.h"
#include "kit/dialog_template.h"

namespace {

// Names on the volume are UTF-8 when they are valid UTF-8, else bytes of the code page.
std::string as_utf8(std::string_view text) {
    return is_utf8(text) ? std::string(text) : utf8_of_ansi(text);
}

std::wstring wide(std::string_view text) { return wide_of(as_utf8(text), CP_UTF8); }

// One line: control characters and line breaks as spaces.
std::string one_line(std::string_view text) {
    std::string line = as_utf8(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

constexpr short template_width = 480;
constexpr short template_height = 270;

}  // namespace

std::string report_reason(const report_item& item) {
    switch (item.outcome) {
        case report_outcome::left_out:
            return one_line(item.detail) + ": a copy makes only files and folders";
        case report_outcome::mapped:
            return "the name holds characters Windows does not allow in names (" + one_line(item.detail) + ")";
        case report_outcome::not_reached: return "the copy ended before it came to this item";
        default: return one_line(item.detail);
    }
}

std::string shown_target(const std::string& target, const std::string& target_folder) {
    std::string folder = target_folder;
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    if (!folder.empty() && target.size() > folder.size() && target.compare(0, folder.size(), folder) == 0)
        return target.substr(folder.size());
    return target;
}

std::string report_heading(const copy_report& report) {
    const std::size_t n = report.items().size();
    std::string text = report.early_end().empty() ? "The copy is finished." : "The copy ended early: " +
                                                                                  one_line(report.early_end()) + ".";
    if (n > 0)
        text += " " + std::to_string(n) + (n == 1 ? " item was" : " items were") +
                " not copied as they are on the volume:";
    return text;
}

std::string report_counts(const copy_report& report) {
    std::string text;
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
    style.name = [](std::string_view name) { return one_line(name); };
    style.message = [](std::string_view text) { return one_line(text); };
    style.with_targets = true;
    const std::string lines = copy_report_lines(report, style);
    std::string text;
    for (char c : lines) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

void copy_report_window::show(HWND owner) {
    const std::wstring title = wide_of(copy_report_caption, CP_UTF8);
    const std::vector<WORD> words = kit::empty_dialog_template(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                                                template_width, template_height, title);
    run_modal(owner, reinterpret_cast<const DLGTEMPLATE*>(words.data()));
}

bool copy_report_window::process_message(kit::message& m, LRESULT& result) {
    switch (m.id) {
        case WM_INITDIALOG:
            create_controls();
            fill_list();
            SetFocus(item(IDOK));
            result = FALSE;
            return true;
        case WM_COMMAND:
            switch (LOWORD(m.wparam)) {
                case IDOK:
                case IDCANCEL: end_dialog(LOWORD(m.wparam)); return true;
                case copy_report_save: save(); return true;
                default: return false;
            }
        default: return false;
    }
}

void copy_report_window::create_controls() {
    HWND window = handle();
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
    constexpr int margin = 7;
    constexpr int right = template_width - margin;
    constexpr int bottom = template_height - margin;
    make(L"STATIC", wide(report_heading(report_)), SS_LEFT, 0, copy_report_heading, {margin, margin, right, margin + 18});
    make(L"STATIC", wide(report_counts(report_)), SS_LEFT, 0, copy_report_counts,
         {margin, margin + 20, right, margin + 30});
    HWND list = make(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP | WS_BORDER,
                     0, copy_report_list, {margin, margin + 34, right, bottom - 20});
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    make(L"BUTTON", L"&Save as text...", BS_PUSHBUTTON | WS_TABSTOP, 0, copy_report_save,
         {right - 130, bottom - 14, right - 62, bottom});
    make(L"BUTTON", L"Close", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, IDOK, {right - 56, bottom - 14, right, bottom});
    SendMessageW(window, DM_SETDEFID, IDOK, 0);
}

void copy_report_window::fill_list() {
    HWND list = item(copy_report_list);
    const wchar_t* titles[] = {L"What happened", L"Source", L"Target", L"Reason"};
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
        for (const report_item& entry : report_.items()) {
            if (static_cast<std::size_t>(entry.outcome) != g) continue;
            const std::wstring cells[] = {wide(report_group_title(entry.outcome)), wide(entry.source_path),
                                          wide(shown_target(entry.target, target_folder_)),
                                          wide(report_reason(entry))};
            LVITEMW line{};
            line.mask = LVIF_TEXT;
            line.iItem = row;
            line.pszText = const_cast<wchar_t*>(cells[0].c_str());
            const auto index = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&line));
            if (index < 0) continue;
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
    std::memcpy(buffer.data(), name, sizeof name);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle();
    dialog.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrDefExt = L"txt";
    dialog.lpstrTitle = L"Save copy report";
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&dialog)) return;
    const std::string text = saved_report_text(report_);
    HANDLE file = CreateFileW(buffer.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool saved = file != INVALID_HANDLE_VALUE &&
                       WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!saved)
        MessageBoxW(handle(), (L"The report could not be saved as \"" + std::wstring(buffer.c_str()) +
                               L"\". Choose another folder or name and try again.")
                                  .c_str(),
                    wide_of(copy_report_caption, CP_UTF8).c_str(), MB_OK | MB_ICONWARNING);
}
