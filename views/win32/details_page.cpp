// details_page: the template holds no controls; the lines are made at WM_INITDIALOG
// in dialog units, in the page's font.
#include "views/win32/details_page.h"

#include "kit/dialog_template.h"

namespace {

// The size of the classic pages, in dialog units.
constexpr short page_width = 227;
constexpr short page_height = 215;
constexpr int margin = 7;
constexpr int line_height = 10;
constexpr int line_step = 14;
constexpr int label_width = 70;

}  // namespace

details_page::details_page(std::wstring caption, std::vector<detail_line> lines)
    : lines_(std::move(lines)),
      template_(kit::empty_dialog_template(WS_CHILD | WS_DISABLED | WS_CAPTION, page_width, page_height, caption)) {}

HPROPSHEETPAGE details_page::create() {
    // The sheet gets a pointer into template_, so the vector must not change or go while the page
    // may still be made from it.
    return create_page(reinterpret_cast<const DLGTEMPLATE*>(template_.data()));
}

bool details_page::process_message(kit::message& m, LRESULT& result) {
    // The controls are made on this one message; each other message is left unhandled.
    if (m.id != WM_INITDIALOG) return false;
    HWND page = m.window;
    // A control made by CreateWindowExW starts in the system font, so the page's font is fetched
    // once here and sent to each.
    const WPARAM font = static_cast<WPARAM>(SendMessageW(page, WM_GETFONT, 0, 0));
    RECT page_rect{};
    GetClientRect(page, &page_rect);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int top = margin + static_cast<int>(i) * line_step;
        RECT label{margin, top, margin + label_width, top + line_height};
        // The value runs from 7 + 70 + 4 = 81 to 227 - 7 = 220.
        RECT value{margin + label_width + 4, top, page_width - margin, top + line_height};
        // From dialog units to pixels by the page's font; CreateWindowExW takes pixels, so this
        // must come first.
        MapDialogRect(page, &label);
        MapDialogRect(page, &value);
        const int id = first_control + 2 * static_cast<int>(i);
        // SS_NOPREFIX keeps an '&' in the label as a character instead of an underline mark.
        HWND label_window = CreateWindowExW(0, L"STATIC", lines_[i].label.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
                                            label.left, label.top, label.right - label.left, label.bottom - label.top,
                                            page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        HWND value_window =
            CreateWindowExW(0, L"EDIT", lines_[i].value.c_str(), WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL,
                            value.left, value.top, value.right - value.left, value.bottom - value.top, page,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id + 1)), nullptr, nullptr);
        SendMessageW(label_window, WM_SETFONT, font, FALSE);
        SendMessageW(value_window, WM_SETFONT, font, FALSE);
    }
    // TRUE as the answer to WM_INITDIALOG leaves the first focus to the dialog manager.
    result = TRUE;
    return true;
}
