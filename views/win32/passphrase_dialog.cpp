/*
 * Asks for a passphrase in a modal dialog and tries it on a worker thread, so the window's thread
 * stays free. OK moves the typed text into typed_ and starts worker_, which stores key_ and
 * failed_ and then posts check_finished back to the dialog. The handler of that message joins the
 * thread before it reads the result, so the shared members need no lock. A joinable worker_ also
 * marks a check in progress, during which OK and Cancel do nothing.
 */
#include "views/win32/passphrase_dialog.h"

#include <cwchar>

#include "base/wide_text.h"
#include "disk/luks/luks_error.h"
#include "disk/luks/volume_key.h"
#include "kit/dialog_template.h"

namespace {

enum control_id : int {
    id_disk = 101,
    id_partition,
    id_version,
    id_prompt,
    id_passphrase,
    id_show,
    id_status,
};

// Posted by the worker so that check_done runs on the dialog's own thread.
constexpr UINT check_finished = WM_APP + 1;
constexpr wchar_t mask_character = L'\x25CF';
// Width and height are in dialog units, not pixels. The Cancel button ends at 182 + 50 = 232,
// which leaves the same margin of 8 on the right as on the left.
constexpr short dialog_width = 240;
constexpr short dialog_height = 118;

}  // namespace

passphrase_dialog::passphrase_dialog(const luks_unlock_request& request)
    : request_(request),
      template_(kit::empty_dialog_template(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, dialog_width,
                                           dialog_height, L"Unlock encrypted volume")) {}

passphrase_dialog::~passphrase_dialog() {
    // Destroying a thread that is still joinable would end the program, and the worker writes to
    // members of this object.
    if (worker_.joinable()) worker_.join();
}

std::optional<secure_bytes> passphrase_dialog::run(HWND owner) {
    run_modal(owner, reinterpret_cast<const DLGTEMPLATE*>(template_.data()));
    // Empty after Cancel, also when an earlier attempt failed, because a failed check resets key_.
    return std::move(key_);
}

void passphrase_dialog::make_controls() {
    const HWND dialog = handle();
    font_ = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    const auto place = [&](const wchar_t* cls, const std::wstring& text, DWORD style, int id, int x, int y, int w,
                           int h) {
        // MapDialogRect scales corners by the dialog's font, so the size is added to the position
        // first and taken out again afterwards.
        RECT r{x, y, x + w, y + h};
        MapDialogRect(dialog, &r);
        HWND control = CreateWindowExW(id == id_passphrase ? WS_EX_CLIENTEDGE : 0, cls, text.c_str(),
                                       WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return control;
    };
    const std::string version = luks_version_name(request_.header.version);
    place(L"STATIC", L"Disk:  Harddisk" + std::to_wstring(request_.drive), SS_LEFT, id_disk, 8, 8, 224, 10);
    place(L"STATIC", L"Partition:  " + wide_name(request_.volume_name), SS_LEFT, id_partition, 8, 20, 224, 10);
    place(L"STATIC", wide_name(version) + L" encrypted volume", SS_LEFT, id_version, 8, 32, 224, 10);
    place(L"STATIC", L"&Passphrase:", SS_LEFT, id_prompt, 8, 48, 224, 10);
    HWND field = place(L"EDIT", L"", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, id_passphrase, 8, 59, 224, 13);
    SendMessageW(field, EM_SETPASSWORDCHAR, mask_character, 0);
    place(L"BUTTON", L"&Show characters", BS_AUTOCHECKBOX | WS_TABSTOP, id_show, 8, 76, 120, 10);
    place(L"STATIC", L"", SS_LEFT, id_status, 8, 89, 224, 10);
    place(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 128, 100, 50, 14);
    place(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 182, 100, 50, 14);
    kit::center_window(dialog, GetWindow(dialog, GW_OWNER));
    SetFocus(field);
}

void passphrase_dialog::set_working(bool working) {
    for (int id : {static_cast<int>(id_passphrase), static_cast<int>(id_show), static_cast<int>(IDOK),
                   static_cast<int>(IDCANCEL)})
        EnableWindow(item(id), working ? FALSE : TRUE);
}

void passphrase_dialog::start_check() {
    const HWND field = item(id_passphrase);
    // Counts UTF-16 units without the terminator, hence the + 1 for the buffer and for
    // GetWindowTextW.
    const int length = GetWindowTextLengthW(field);
    // The typed text goes from the field into secure memory, and the field is emptied.
    secure_bytes wide(static_cast<std::size_t>(length + 1) * sizeof(wchar_t));
    auto* units = reinterpret_cast<wchar_t*>(wide.data());
    GetWindowTextW(field, units, length + 1);
    SetWindowTextW(field, L"");
    // The first conversion only measures: a single "é" is one unit but two bytes. An empty field
    // skips it, because WideCharToMultiByte fails on a length of zero.
    const int bytes = length ? WideCharToMultiByte(CP_UTF8, 0, units, length, nullptr, 0, nullptr, nullptr) : 0;
    typed_ = secure_bytes(static_cast<std::size_t>(bytes));
    if (bytes)
        WideCharToMultiByte(CP_UTF8, 0, units, length, reinterpret_cast<char*>(typed_.data()), bytes, nullptr,
                            nullptr);
    // Comes before the thread starts, so nothing can be typed or pressed during the check.
    set_working(true);
    SetDlgItemTextW(handle(), id_status, L"Checking the passphrase...");
    const HWND dialog = handle();
    worker_ = std::thread([this, dialog] {
        try {
            key_ = open_volume_key(request_.header, request_.device, typed_);
        } catch (const luks_error&) {
            key_.reset();
        }
        // Written before the message is posted, and read only after the join.
        failed_ = !key_;
        PostMessageW(dialog, check_finished, 0, 0);
    });
}

void passphrase_dialog::check_done() {
    // Makes worker_ unjoinable again, which lets OK and Cancel work for the next attempt.
    worker_.join();
    typed_ = secure_bytes();
    if (!failed_) {
        end_dialog(IDOK);
        return;
    }
    // The field must be enabled before SetFocus below, since a disabled window cannot take the
    // focus.
    set_working(false);
    SetDlgItemTextW(handle(), id_status, L"No key slot opens with this passphrase. Try again.");
    SetFocus(item(id_passphrase));
}

bool passphrase_dialog::process_message(kit::message& m, LRESULT& result) {
    switch (m.id) {
        case WM_INITDIALOG:
            make_controls();
            // make_controls has already focused the field; FALSE keeps the dialog manager from
            // choosing a control itself.
            result = FALSE;
            return true;
        case check_finished:
            check_done();
            result = 0;
            return true;
        case WM_COMMAND:
            switch (LOWORD(m.wparam)) {
                case IDOK:
                    if (!worker_.joinable()) start_check();
                    return true;
                case IDCANCEL:
                    if (!worker_.joinable()) end_dialog(IDCANCEL);
                    return true;
                case id_show: {
                    const bool shown = IsDlgButtonChecked(handle(), id_show) == BST_CHECKED;
                    // A password character of 0 makes the field show the text as typed.
                    SendMessageW(item(id_passphrase), EM_SETPASSWORDCHAR, shown ? 0 : mask_character, 0);
                    InvalidateRect(item(id_passphrase), nullptr, TRUE);
                    return true;
                }
                default:
                    return false;
            }
        default:
            return false;
    }
}

luks_unlocker window_unlocker(HWND owner) {
    return [owner](const luks_unlock_request& request) -> std::optional<secure_bytes> {
        // Each request gets its own dialog, so no typed text or key carries over to the next
        // volume.
        passphrase_dialog dialog(request);
        return dialog.run(owner);
    };
}
