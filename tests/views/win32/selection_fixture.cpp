// selection_fixture: the frame on the selection image, and the user's moves.
#include "tests/views/win32/selection_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/wide_text.h"
#include "resources/resource_ids.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/support/test_env.h"
#include "tests/views/scan_images.h"
#include "tests/shell/shell_test_support.h"
#include "views/win32/details_page.h"
#include "views/win32/modern_folder_picker.h"

// Carries out a user's moves on the frame for the view tests and reads back what the tree, the
// list and the status bar show. The windows belong to the test's thread, so a step that must wait
// for a menu or a sheet first posts its message and then calls while_serving, which runs the
// waiting script on a worker while this thread handles messages. The free functions for menus,
// sheets and the copy dialog are the parts such a script is made of.
std::string selection_fixture::fixture_file(const std::string& relative) {
    return test_env::tmp_dir() + "\\views_selection\\" + relative;
}

std::uint32_t selection_fixture::inode_of(const std::string& path) {
    return listed_inode_of(fixture_file("inodes.tsv"), path);
}

void selection_fixture::open_selection_image() {
    open_images({fixture_file("selection.img")}, frame_visibility::shown);
}

// No names means the root. When the path cannot be expanded nothing is selected and null is
// returned, so a caller can check the result.
HTREEITEM selection_fixture::show_folder(const std::vector<std::string>& names) {
    HTREEITEM item = names.empty() ? root() : expand_path(names);
    if (item) select(item);
    return item;
}

std::vector<std::string> selection_fixture::list_names() const {
    std::vector<std::string> names;
    HWND list = frame->item_list();
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        // Modern mode shows a volume by its label and size; its row's name stays its own.
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        // The row's lParam is the key into the view's own rows. Without a view, a list or a
        // matching row, the text in the first column is used.
        const list_row* row = views && views->list() && SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))
                                  ? views->list()->rows().find(item.lParam)
                                  : nullptr;
        if (row && row->kind == item_kind::partition) {
            names.push_back(row->name);
            continue;
        }
        char text[256] = {};
        ListView_GetItemText(list, i, 0, text, sizeof text);
        names.emplace_back(text);
    }
    return names;
}

// Gives the first row of this name. A missing one fails the test here, but the caller still goes
// on, with -1.
int selection_fixture::list_index_of(const std::string& name) const {
    const auto names = list_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << name << " in the list";
    return -1;
}

void selection_fixture::set_row_selected(const std::string& name, bool selected) {
    // The mask names the selected state alone, so the keyboard focus of the row stays as it was.
    ListView_SetItemState(frame->item_list(), list_index_of(name), selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void selection_fixture::focus(HWND pane) {
    SetForegroundWindow(frame->handle());
    // SetFocus works only for windows of the calling thread, so this must not be called from a
    // script of while_serving.
    SetFocus(pane);
    shell_test::drain_messages();
}

std::string selection_fixture::status_part(int part) const {
    char text[256] = {};
    SendMessageA(frame->status(), SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return text;
}

// The script may send messages to the frame and wait for the answer, because this thread keeps
// handling them. It must not throw, since an exception that leaves a thread ends the process, and
// must not call while_serving itself.
void selection_fixture::while_serving(const std::function<void()>& script) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        script();
        done = true;
    });
    while (!done) {
        // The limit of 20 ms lets the loop notice the end of the script even when no message
        // arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        shell_test::drain_messages();
    }
    worker.join();
    // Handles what the script posted just before it ended.
    shell_test::drain_messages();
}

namespace {

// A right-click as the mouse makes it: the pointer there, the button down and up.
void right_click_at(HWND window, POINT client) {
    // The pointer needs screen coordinates and the mouse messages need those of the window, so
    // both are kept.
    POINT screen = client;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageA(window, WM_RBUTTONUP, 0, at);
}

}  // namespace

void selection_fixture::right_click_tree(HTREEITEM item, const std::function<void()>& then) {
    RECT r{};
    // TRUE asks for the rectangle of the text alone, so the middle lies on the item's name and not
    // in the empty part of its line.
    TreeView_GetItemRect(tree(), item, &r, TRUE);
    right_click_at(tree(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The click is still in the queue here; the menu can open only once this call takes messages,
    // with the script already started.
    while_serving(then);
}

void selection_fixture::right_click_list(const std::string& row, const std::function<void()>& then) {
    RECT r{};
    ListView_GetItemRect(frame->item_list(), list_index_of(row), &r, LVIR_LABEL);
    right_click_at(frame->item_list(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    while_serving(then);
}

void selection_fixture::post_command(WORD id, HWND control) const {
    // With a control the message looks like a click on that button, without one like a menu
    // choice. BN_CLICKED is 0, so only the handle in the last parameter differs.
    PostMessageA(frame->handle(), WM_COMMAND, MAKEWPARAM(id, control ? BN_CLICKED : 0),
                 reinterpret_cast<LPARAM>(control));
}

namespace {

bool is_own_menu(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    // "#32768" is the system's window class for menus. The process is compared too, so that
    // another program's open menu is not taken for ours.
    return process == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpA(class_name, "#32768") == 0;
}

HWND visible_menu() { return shell_test::wait_for_top_level(is_own_menu, 1); }

// Keys go to the thread that tracks the menu; any of its windows will do.
void post_to_menu_thread(UINT message, WPARAM key) {
    HWND menu = visible_menu();
    // With no menu up, the key is dropped without a failure.
    if (!menu) return;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(menu, nullptr);
    // Prefers the window that owns the menu and falls back to the menu itself when the thread's
    // state cannot be read or names no owner.
    HWND target = GetGUIThreadInfo(thread, &info) && info.hwndMenuOwner ? info.hwndMenuOwner : menu;
    PostMessageA(target, message, key, 0);
}

}  // namespace

HWND wait_for_menu(int timeout_ms) { return shell_test::wait_for_top_level(is_own_menu, timeout_ms); }

bool menu_is_up() { return visible_menu() != nullptr; }

void choose_menu_letter(char letter) { post_to_menu_thread(WM_CHAR, static_cast<WPARAM>(letter)); }

void close_menu() { post_to_menu_thread(WM_KEYDOWN, VK_ESCAPE); }

HWND wait_for_sheet(const std::string& name, int timeout_ms) {
    return shell_test::wait_for_top_level(
        [&](HWND window) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            char class_name[16] = {};
            GetClassNameA(window, class_name, sizeof class_name);
            // "#32770" is the class of dialogs in general, so the window must also answer with a
            // current page, as a property sheet does. The name may stand anywhere in the caption.
            return process == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpA(class_name, "#32770") == 0 &&
                   SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0) &&
                   shell_test::window_text(window).find(name) != std::string::npos;
        },
        timeout_ms);
}

HWND sheet_page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

int page_count(HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    return tabs ? TabCtrl_GetItemCount(tabs) : 0;
}

HWND show_page(HWND sheet, int index) {
    SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Sleeps without serving messages, so it is meant for the script's thread, while the sheet's
    // own thread goes on working.
    Sleep(200);
    return sheet_page(sheet);
}

std::map<std::string, std::string> page_lines(HWND page) {
    std::map<std::string, std::string> lines;
    // The controls come in pairs, a label at an id and its value at the next one. The first
    // missing label id ends the loop. When two labels are equal, the later value replaces the
    // earlier.
    for (int id = details_page::first_control; GetDlgItem(page, id); id += 2) {
        wchar_t label[128] = {};
        wchar_t value[512] = {};
        GetDlgItemTextW(page, id, label, 128);
        GetDlgItemTextW(page, id + 1, value, 512);
        lines[utf8_of(label)] = utf8_of(value);
    }
    return lines;
}

// inspect runs on the worker, between the sheet's appearance and the click on OK. If no sheet
// comes the test fails and inspect is not called.
void selection_fixture::with_sheet(const std::string& caption, const std::function<void(HWND)>& inspect) {
    post_command(ID_PROPERTIES);
    while_serving([&] {
        HWND sheet = wait_for_sheet(caption);
        ASSERT_NE(sheet, nullptr) << caption;
        inspect(sheet);
        copy_ui_test::click(sheet, IDOK);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });
}

// For a script's thread, as it sleeps while the dialog works. True means that the dialog closed
// after OK; in all other cases the answer is false.
bool answer_copy_to_dialog(const std::wstring& folder) {
    HWND dialog = shell_test::wait_for_window(utf8_of(copy_target_title), shell_test::caption_match::exact, 15000);
    if (!dialog) return false;
    Sleep(500);
    shell_test::save_window_picture(dialog, shell_test::output_folder("transfer-pictures") + "\\copy_to_dialog.bmp");
    HWND name = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM out) -> BOOL {
            wchar_t type[32] = {};
            GetClassNameW(child, type, 32);
            // The search goes through nested children as well and stops at the first visible edit
            // field; hidden ones are passed over.
            if (lstrcmpiW(type, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
            *reinterpret_cast<HWND*>(out) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&name));
    if (name) {
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        // OK was posted, so its effect is awaited for up to about 5 seconds.
        for (int waited = 0; waited < 5000 && IsWindow(dialog); waited += 50) Sleep(50);
        if (!IsWindow(dialog)) return true;
    }
    // Reached when there was no edit field or the dialog stayed open after OK. Cancel is posted so
    // that it does not remain in the way of later steps.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return false;
}
