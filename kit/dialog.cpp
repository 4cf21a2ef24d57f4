// kit dialog: the static dialog procedure, modal runs, property pages and sheets.
#include "kit/dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "kit/module.h"

namespace kit {

namespace {

// These return their value directly instead of through DWLP_MSGRESULT.
bool returns_value_directly(UINT id) noexcept {
    switch (id) {
        case WM_INITDIALOG:
        case WM_CHARTOITEM:
        case WM_COMPAREITEM:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_QUERYDRAGICON:
        case WM_VKEYTOITEM: return true;
        default: return false;
    }
}

}  // namespace

INT_PTR dialog::run_modal(HWND owner, UINT template_id) {
    // Living on the stack is enough: the call below returns only after the dialog has ended, and
    // the record is read during WM_INITDIALOG.
    start_record start{0, this};
    return DialogBoxParamA(app_module().instance(), MAKEINTRESOURCEA(template_id), owner, dialog_procedure,
                           reinterpret_cast<LPARAM>(&start));
}

INT_PTR dialog::run_modal(HWND owner, const DLGTEMPLATE* dialog_template) {
    start_record start{0, this};
    return DialogBoxIndirectParamW(app_module().instance(), dialog_template, owner, dialog_procedure,
                                   reinterpret_cast<LPARAM>(&start));
}

INT_PTR CALLBACK dialog::dialog_procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    dialog* self = nullptr;
    if (id == WM_INITDIALOG) {
        // lparam points to a start_record from run_modal or, for a property page, to its
        // PROPSHEETPAGEA. The first field tells them apart: run_modal stores 0, while a page
        // begins with dwSize, which is never 0. A page's object then comes from the lParam that
        // create_page filled.
        const auto* start = reinterpret_cast<const start_record*>(lparam);
        self = start->zero == 0 ? start->self
                                : reinterpret_cast<dialog*>(reinterpret_cast<const PROPSHEETPAGEA*>(lparam)->lParam);
        self->handle_ = window;
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG has stored the object; they
    // get the default handling.
    if (!self) return FALSE;

    message m{window, id, wparam, lparam};
    LRESULT result = 0;
    bool handled = false;
    // handled is set only when process_message returns, so an exception out of it leaves the
    // message unhandled.
    run_guarded([&] { handled = self->process_message(m, result); });
    // The last message a window gets. Clearing both links comes after the handler, which may still
    // need handle_; the object must therefore outlive its own handling of this message.
    if (id == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        self->handle_ = nullptr;
    }

    // TRUE for an unhandled WM_INITDIALOG lets the system set the initial focus.
    if (!handled) return id == WM_INITDIALOG ? TRUE : FALSE;
    if (returns_value_directly(id)) return static_cast<INT_PTR>(result);
    // Stored last, just before returning, because messages handled in between could overwrite the
    // slot.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}

bool plain_dialog::process_message(message& m, LRESULT& result) {
    if (m.id == WM_INITDIALOG) {
        // Without an owner GetWindow gives null, and center_window then uses the monitor's work
        // area.
        center_window(m.window, GetWindow(m.window, GW_OWNER));
        result = TRUE;
        return true;
    }
    // IDCANCEL also arrives for Escape and the caption's close button, so a dialog without a
    // Cancel button still closes.
    if (m.id == WM_COMMAND && (LOWORD(m.wparam) == IDOK || LOWORD(m.wparam) == IDCANCEL)) {
        end_dialog(LOWORD(m.wparam));
        return true;
    }
    return false;
}

HPROPSHEETPAGE property_page::create_page(UINT template_id) noexcept {
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USECALLBACK;
    page.hInstance = app_module().instance();
    page.pszTemplate = MAKEINTRESOURCEA(template_id);
    page.pfnDlgProc = dialog_procedure;
    // The cast to dialog* must stay: dialog_procedure reads this integer back as a dialog*, which
    // need not be the same address as the property_page*. The object must outlive the page.
    page.lParam = reinterpret_cast<LPARAM>(static_cast<dialog*>(this));
    page.pfnCallback = page_callback;
    return CreatePropertySheetPageA(&page);
}

HPROPSHEETPAGE property_page::create_page(const DLGTEMPLATE* dialog_template) noexcept {
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof page;
    // PSP_DLGINDIRECT makes the system take pResource instead of a resource id. The dialog is
    // built when its page is first shown, so the template must stay valid until then.
    page.dwFlags = PSP_USECALLBACK | PSP_DLGINDIRECT;
    page.hInstance = app_module().instance();
    page.pResource = dialog_template;
    page.pfnDlgProc = dialog_procedure;
    page.lParam = reinterpret_cast<LPARAM>(static_cast<dialog*>(this));
    page.pfnCallback = page_callback;
    return CreatePropertySheetPageA(&page);
}

UINT CALLBACK property_page::page_callback(HWND, UINT message, PROPSHEETPAGEA*) {
    // PSPCB_CREATE must agree for the page to be made; nothing else needs doing.
    return message == PSPCB_CREATE ? 1 : 0;
}

namespace {

int CALLBACK sheet_callback(HWND, UINT message, LPARAM lparam) {
    // The pages offer no context help; drop the caption's "?" button.
    if (message == PSCB_PRECREATE) {
        auto* dialog_template = reinterpret_cast<DLGTEMPLATE*>(lparam);
        // The second word is 0xFFFF in an extended template; in a plain one it is the upper half
        // of the style. The two also order their styles differently: extended has the extended
        // style at byte 8 and the style at byte 12, plain has the style at byte 0 and the extended
        // style at byte 4.
        if (reinterpret_cast<const WORD*>(dialog_template)[1] == 0xFFFF) {
            // DLGTEMPLATEEX: version and signature, help id, extended style, style.
            auto* fields = reinterpret_cast<DWORD*>(dialog_template);
            fields[2] &= ~static_cast<DWORD>(WS_EX_CONTEXTHELP);
            fields[3] &= ~static_cast<DWORD>(DS_CONTEXTHELP);
        } else {
            dialog_template->style &= ~static_cast<DWORD>(DS_CONTEXTHELP);
            dialog_template->dwExtendedStyle &= ~static_cast<DWORD>(WS_EX_CONTEXTHELP);
        }
    }
    return 0;
}

}  // namespace

INT_PTR run_property_sheet(HWND parent, const char* title, HPROPSHEETPAGE* pages, UINT page_count) noexcept {
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    // Without PSH_PROPSHEETPAGE phpage is read as page handles, which the sheet destroys itself;
    // without PSH_MODELESS the call returns only once the sheet is closed.
    header.dwFlags = PSH_USECALLBACK | PSH_PROPTITLE;
    header.hwndParent = parent;
    header.hInstance = app_module().instance();
    header.pszCaption = title;
    header.nPages = page_count;
    header.nStartPage = 0;
    header.phpage = pages;
    header.pfnCallback = sheet_callback;
    return PropertySheetA(&header);
}

void center_window(HWND window, HWND over) noexcept {
    RECT own{};
    GetWindowRect(window, &own);
    HMONITOR monitor = MonitorFromWindow(over ? over : window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(monitor, &info);
    const RECT area = info.rcWork;

    RECT target = area;
    // A hidden or minimized window has no useful place on screen, so the work area stays the
    // target.
    if (over && IsWindowVisible(over) && !IsIconic(over)) GetWindowRect(over, &target);

    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    // Over a window spanning 100 to 900, a dialog 400 wide gets x = 100 + (800 - 400) / 2 = 300.
    LONG x = target.left + (target.right - target.left - width) / 2;
    LONG y = target.top + (target.bottom - target.top - height) / 2;
    // The lower bound is applied last, so a window too big for the work area keeps its top left
    // corner visible: 2000 wide on an area from 0 to 1920, x is first cut to -80, then raised to
    // 0.
    x = std::max(area.left, std::min(x, area.right - width));
    y = std::max(area.top, std::min(y, area.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kit
