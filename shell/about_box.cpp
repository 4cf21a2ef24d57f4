// about_box: the dialog's handlers, the link procedure and the process-wide link states and hand cursor.
#include "shell/about_box.h"

#include <utility>

#include "kit/handles.h"
#include "kit/module.h"
#include "resources/resource_ids.h"
#include "shell/about_texts.h"
#include "shell/hand_cursor.h"

namespace {

about_link_states link_states_of_process;

// Loaded by the first box and never again, found or not.
struct process_hand_cursor {
    kit::cursor_handle cursor;
    bool loaded = false;
};
process_hand_cursor hand_of_process;

}  // namespace

const std::array<kit::message_entry<about_box>, 5> about_box::message_table{{
    {WM_INITDIALOG, &about_box::on_init_dialog},
    {WM_CTLCOLORSTATIC, &about_box::on_control_colour},
    {WM_SETCURSOR, &about_box::on_set_cursor},
    {WM_COMMAND, &about_box::on_command},
    {WM_DESTROY, &about_box::on_destroy},
}};

about_box::about_box(link_opener opener, const char* disclaimer)
    : disclaimer_(disclaimer ? disclaimer : about_disclaimer), opener_(std::move(opener)) {
    if (!hand_of_process.loaded) {
        hand_of_process.cursor = load_link_cursor();
        hand_of_process.loaded = true;
    }
}

about_box::~about_box() {
    mail_link_.restore();
    web_link_.restore();
}

INT_PTR about_box::run(HWND owner) { return run_modal(owner, IDD_ABOUT_BOX); }

about_link_states& about_box::link_states() noexcept { return link_states_of_process; }

HCURSOR about_box::hand_cursor() noexcept { return hand_of_process.cursor.get(); }

bool about_box::process_message(kit::message& m, LRESULT& result) {
    return kit::dispatch<about_box>(*this, message_table, m, result);
}

LRESULT about_box::on_init_dialog(kit::message& m) {
    kit::center_window(m.window, GetWindow(m.window, GW_OWNER));
    SetDlgItemTextA(m.window, IDC_ABOUT_VERSION, version_line().c_str());
    SetDlgItemTextA(m.window, IDC_ABOUT_DISCLAIMER, disclaimer_);
    mail_link_.attach(item(IDC_ABOUT_MAIL_LINK), *this);
    web_link_.attach(item(IDC_ABOUT_WEB_LINK), *this);
    // The system gives the focus to the default button.
    return TRUE;
}

LRESULT about_box::on_control_colour(kit::message& m) {
    const HWND control = reinterpret_cast<HWND>(m.lparam);
    if (!is_link(control)) {
        m.handled = false;
        return 0;
    }
    const HDC dc = reinterpret_cast<HDC>(m.wparam);
    SetTextColor(dc, link_colour(state_of(control)));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
}

LRESULT about_box::on_set_cursor(kit::message& m) {
    // Without any hand the arrow stays: a hidden pointer over a link helps no one.
    if (!is_link(reinterpret_cast<HWND>(m.wparam)) || !hand_cursor()) {
        m.handled = false;
        return FALSE;
    }
    SetCursor(hand_cursor());
    return TRUE;
}

LRESULT about_box::on_command(kit::message& m) {
    const kit::command c = kit::command_of(m);
    if (c.id == IDCANCEL) {
        // Esc and the close box come with notifications of their own.
        end_dialog(IDCANCEL);
        return 0;
    }
    if (c.id == IDOK && c.code == BN_CLICKED) {
        end_dialog(IDOK);
        return 0;
    }
    m.handled = false;
    return 0;
}

LRESULT about_box::on_destroy(kit::message& m) {
    // The links still exist here; they go after their dialog.
    mail_link_.restore();
    web_link_.restore();
    m.handled = false;
    return 0;
}

bool about_box::is_link(HWND window) const noexcept {
    return window && (window == mail_link_.window() || window == web_link_.window());
}

link_state& about_box::state_of(HWND link) const noexcept {
    return link == mail_link_.window() ? link_states_of_process.mail : link_states_of_process.web;
}

void about_box::open_link(HWND link) {
    bool opened = false;
    if (link == mail_link_.window()) {
        const mail_link_text target = mail_link_target();
        opened = opener_ && opener_(target.data());
    } else {
        opened = opener_ && opener_(maker_web_page);
    }
    state_of(link) = opened ? link_state::opened : link_state::failed;
    // The text is drawn over itself in the new colour; the background stays.
    InvalidateRect(link, nullptr, FALSE);
}

LRESULT about_box::subclass_message(const kit::window_subclass& link, UINT id, WPARAM wparam, LPARAM lparam) {
    if (id == WM_LBUTTONDOWN) kit::run_guarded([&] { open_link(link.window()); });
    return link.call_previous(id, wparam, lparam);
}
