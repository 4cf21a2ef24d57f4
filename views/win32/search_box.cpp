// search_box: the field, its keys and its place in the toolbar.
#include "views/win32/search_box.h"

#include <commctrl.h>

#include <algorithm>

#include "kit/module.h"

namespace {

// Posted to the field by waker's function, and handled in subclass_message on the window's thread.
constexpr UINT results_waiting = WM_APP + 0x34;
constexpr int field_width = 220;
constexpr int field_margin = 4;
constexpr UINT_PTR again_timer = 1;
// Soon, yet after what the user does: a timer's message comes after input and painting.
constexpr UINT again_delay_ms = 10;

}  // namespace

// The field starts with no size; place gives it one at the end. The toolbar is subclassed too,
// because it is the parent that hears of its own resizing and of the field's EN_CHANGE.
search_box::search_box(HWND toolbar, int control_id, search_events& events) : toolbar_(toolbar), events_(events) {
    field_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0,
                             toolbar_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)),
                             kit::app_module().instance(), nullptr);
    if (!field_) return;
    SendMessageW(field_, WM_SETFONT, SendMessageW(toolbar_, WM_GETFONT, 0, 0), FALSE);
    // A toolbar without a font of its own answers null, and the field then takes the stock GUI
    // font.
    if (!SendMessageW(field_, WM_GETFONT, 0, 0))
        SendMessageW(field_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // TRUE keeps the hint visible while the empty field has the focus.
    SendMessageW(field_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Search"));
    field_subclass_.attach(field_, *this);
    toolbar_subclass_.attach(toolbar_, *this);
    place();
}

search_box::~search_box() {
    // Both subclasses go before the window does, so that no message of its destruction reaches
    // this object.
    field_subclass_.restore();
    toolbar_subclass_.restore();
    if (field_) DestroyWindow(field_);
}

void search_box::focus() const { focus_field(field_); }

std::wstring search_box::text() const { return field_text(field_); }

void search_box::set_text(const std::wstring& text) {
    // SetWindowTextW sends EN_CHANGE before it returns, so the flag need only be up around the
    // call.
    quiet_ = true;
    if (field_) SetWindowTextW(field_, text.c_str());
    quiet_ = false;
}

std::function<void()> search_box::waker() const {
    // The handle is captured by value, so the search's thread never touches the box itself.
    HWND field = field_;
    return [field] { PostMessageW(field, results_waiting, 0, 0); };
}

void search_box::call_again() {
    // Setting a timer that already runs restarts it, so several calls in a row lead to one
    // wake-up.
    if (field_) SetTimer(field_, again_timer, again_delay_ms, nullptr);
}

void search_box::place() {
    RECT bar{};
    GetClientRect(toolbar_, &bar);
    const int count = static_cast<int>(SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0));
    RECT last{};
    if (count > 0)
        SendMessageW(toolbar_, TB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last));
    // With the last button ending at 300, a bar 800 wide puts the field at 800 - 220 - 4 = 576,
    // and a bar 400 wide puts it at 304, after the button.
    const int left = std::max<int>(last.right + field_margin, bar.right - field_width - field_margin);
    const int height = std::max<int>(last.bottom - last.top, 20) - 2;
    SetWindowPos(field_, nullptr, left, last.top + 1, field_width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT search_box::subclass_message(const kit::window_subclass& subclass, UINT id, WPARAM wparam, LPARAM lparam) {
    if (subclass.window() == toolbar_) {
        // The toolbar handles the message first, so place measures it in its new state.
        const LRESULT result = subclass.call_previous(id, wparam, lparam);
        if (id == WM_SIZE || id == WM_WINDOWPOSCHANGED) place();
        if (id == WM_COMMAND && reinterpret_cast<HWND>(lparam) == field_ && HIWORD(wparam) == EN_CHANGE && !quiet_ &&
            GetWindowTextLengthW(field_) == 0)
            events_.search_given_up();
        return result;
    }
    if (id >= WM_KEYFIRST && id <= WM_KEYLAST) {
        const field_keys::actions actions{[this](WPARAM key, bool alt) { return events_.field_key(key, alt); },
                                          [this] { events_.search_asked(text()); },
                                          [this] {
                                              // Set quietly, so that giving up is reported once,
                                              // by the next call, and not by EN_CHANGE as well.
                                              set_text(L"");
                                              events_.search_given_up();
                                          }};
        if (keys_.take(id, wparam, lparam, actions)) return 0;
    }
    switch (id) {
        case results_waiting: events_.search_results_waiting(); return 0;
        case WM_TIMER:
            if (wparam != again_timer) break;
            // A window timer repeats until it is killed. Killing it before the event lets the
            // handler use call_again for another round.
            KillTimer(field_, again_timer);
            events_.search_results_waiting();
            return 0;
        case WM_GETDLGCODE: return subclass.call_previous(id, wparam, lparam) | DLGC_WANTALLKEYS;
        default: break;
    }
    return subclass.call_previous(id, wparam, lparam);
}
