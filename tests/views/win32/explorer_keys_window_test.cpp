// Modern mode's keys in the real frame on the selection image, pressed as a user
// presses them (SendInput: the keyboard's own events, modifiers included) while
// this thread serves the frame as its loop does, accelerators first: going up
// with the folder come from selected, Enter and a double-click, select all,
// Properties, the context menus, reading again, copying paths, Copy to... and
// type-ahead. Classic mode leaves the same keys to the controls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_text.h"
#include "resources/resource_ids.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/views/win32/selection_fixture.h"
#include "views/win32/explorer_views.h"

namespace {

// Opens the selection image in each test, shows a folder, sends real input and then compares what
// the tree, list, status bar or clipboard holds. Input is made on a worker thread while the test's
// own thread pumps messages, because the helpers sleep and wait for windows that appear only if
// that thread keeps serving. SendInput reaches whatever has the keyboard focus, so a pane is
// focused before its keys are sent. Keys, cursor and clipboard belong to the whole desktop, so
// other input during a run can disturb the results.
const std::string label = selection_label;

// Presses the keys together, the first ones held as modifiers, then lets them go.
void press(const std::vector<WORD>& keys) {
    // All the events go out in one SendInput call, so no other input can fall between them.
    // {VK_MENU, VK_UP} becomes Alt down, Up down, Up up, Alt up; {'R', 'E'} puts both letters down
    // in order, which types "re".
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = key;
        inputs.push_back(in);
    }
    // Released in reverse, so that a modifier is still held when the key it modifies comes up.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *it;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // SendInput only queues the events, so the pause gives the serving thread time to act on them.
    // Called on the frame's own thread, the sleep would hold up the very messages it waits for.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(200);
}

// Two left clicks at a point of the screen, as the mouse makes a double-click.
void double_click_at(POINT screen) {
    // The button events carry no position, so the clicks land wherever the cursor stands; it has
    // to be moved first.
    SetCursorPos(screen.x, screen.y);
    std::vector<INPUT> inputs;
    // Down, up, down, up in a single batch keeps the second press at the same point and well
    // inside the system's double-click time.
    for (int i = 0; i < 2; ++i) {
        for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
            INPUT in{};
            in.type = INPUT_MOUSE;
            in.mi.dwFlags = flag;
            inputs.push_back(in);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(300);
}

// Gives an empty string both when the clipboard can't be opened and when it holds no text. The
// handle stays the clipboard's property, so it is unlocked after the text is converted but not
// freed.
std::string clipboard_text() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = utf8_of(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Plants a known text, so that a later comparison can't pass on what an earlier copy left behind.
void set_clipboard_text(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    // Counts the terminating null, which CF_UNICODETEXT needs: L"before" takes 7 characters, 14
    // bytes with Windows' two-byte wchar_t.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once SetClipboardData succeeds the system owns the memory; it is ours to free only when
        // the call fails.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

// Adds the serving loop and the list helpers to the selection image's fixture. Selection and focus
// are read from the controls themselves, so the tests check what a user would see. press_in starts
// a serving round of its own, so it is called from the test's thread and not from inside a script.
class explorer_keys : public selection_fixture {
protected:
    // Runs `script` on a thread of its own while this thread serves the frame as
    // the program's loop does: every message is offered to the loop's filters
    // (the frame's accelerators) first.
    void serving(const std::function<void()>& script) {
        // Written by the worker and read by the loop below, hence atomic. A failed ASSERT inside a
        // script returns from the script alone: the flag is still set, the loop ends and the test
        // carries on after serving.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            script();
            done = true;
        });
        while (!done) {
            // Wakes for any message, or after 20 ms without one, so the end of the script is
            // noticed even when nothing arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            serve_queued();
        }
        // The script holds references to the caller's locals, so the worker must be finished
        // before this returns. The last round then handles messages that came in after the loop's
        // final pass.
        worker.join();
        serve_queued();
    }
    void serve_queued() {
        MSG message{};
        // Empties the queue. A popup menu or modal dialog opened in here runs its own message
        // loop, and the call comes back only when that closes; a script that opens one therefore
        // has to close it too, or serving never ends.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A message the filters take must not go on to the control, or one key press would act
            // twice: once as a command and once as the control's own key.
            if (!loop.pre_translate(message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
    }
    // The focus is set before the worker starts, so the keys can't arrive while another pane still
    // has it.
    void press_in(HWND pane, const std::vector<WORD>& keys) {
        focus(pane);
        serving([&] { press(keys); });
    }
    // Names come in row order, not in the order the rows were selected. The search begins after
    // the index given, so -1 lets it find row 0.
    std::vector<std::string> selected_names() const {
        std::vector<std::string> names;
        const auto all = list_names();
        for (int i = ListView_GetNextItem(list(), -1, LVNI_SELECTED); i != -1;
             i = ListView_GetNextItem(list(), i, LVNI_SELECTED))
            names.push_back(all[static_cast<std::size_t>(i)]);
        return names;
    }
    // The focused row is a state apart from the selection, and there may be none, which gives an
    // empty string.
    std::string focused_name() const {
        const int i = ListView_GetNextItem(list(), -1, LVNI_FOCUSED);
        return i < 0 ? std::string() : list_names()[static_cast<std::size_t>(i)];
    }
    std::string tree_selection_text() const { return text_of(TreeView_GetSelection(tree())); }
    HWND list() const { return frame->item_list(); }
    // Index -1 addresses all rows, so the first call clears the old selection and focus before one
    // row gets both. For the same reason the name must be that of a row shown.
    void select_only(const std::string& name) {
        ListView_SetItemState(list(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list(), list_index_of(name), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Uses the label's rectangle, since a click beside the text need not hit the item, and screen
    // coordinates, as SetCursorPos expects.
    POINT row_centre_on_screen(const std::string& name) const {
        RECT r{};
        ListView_GetItemRect(list(), list_index_of(name), &r, LVIR_LABEL);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(list(), &p);
        return p;
    }
};

TEST_F(explorer_keys, backspace_and_alt_up_go_up_with_the_folder_come_from_selected) {
    mode = program_mode::modern;
    open_selection_image();
    const struct {
        const char* name;
        std::vector<WORD> keys;
        bool in_list;
    } cases[] = {
        {"backspace in the list", {VK_BACK}, true},
        {"alt+up in the list", {VK_MENU, VK_UP}, true},
        {"backspace in the tree", {VK_BACK}, false},
        {"alt+up in the tree", {VK_MENU, VK_UP}, false},
    };
    // Each case starts three levels below the top and goes folder, props, the volume, My Computer;
    // a fourth press must change nothing. The folder is shown anew each time because the previous
    // case ended at the top.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show_folder({label, "props", "folder"});
        press_in(c.in_list ? list() : tree(), c.keys);
        EXPECT_EQ(tree_selection_text(), "props");
        EXPECT_EQ(selected_names(), std::vector<std::string>{"folder"});
        EXPECT_EQ(focused_name(), "folder");
        press_in(c.in_list ? list() : tree(), c.keys);
        EXPECT_EQ(tree_selection_text(), label);
        EXPECT_EQ(selected_names(), std::vector<std::string>{"props"});
        press_in(c.in_list ? list() : tree(), c.keys);
        EXPECT_EQ(tree_selection_text(), "My Computer");
        EXPECT_EQ(selected_names(), std::vector<std::string>{label});
        // At the top there is nowhere to go.
        press_in(c.in_list ? list() : tree(), c.keys);
        EXPECT_EQ(tree_selection_text(), "My Computer");
    }
    show_folder({label, "props", "folder"});
    press_in(list(), {VK_BACK});
    save_picture("modern_keys_went_up");
    EXPECT_EQ(reports, std::vector<std::string>{});
}

// Alt taken with Up must not be left to read as Alt alone: the menu bar would take the Down.
TEST_F(explorer_keys, alt_up_then_down_moves_in_the_list) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({label, "props", "folder"});
    press_in(list(), {VK_MENU, VK_UP});
    ASSERT_EQ(tree_selection_text(), "props");
    // Read after going up, so these are the rows of props. The row below "folder" must exist, or
    // Down would have nowhere to move and the test would prove nothing.
    const std::vector<std::string> rows = list_names();
    const int from = list_index_of("folder");
    ASSERT_GE(from, 0);
    ASSERT_LT(from + 1, static_cast<int>(rows.size())) << "a row below the folder come from";
    bool menu_was_up = false;
    serving([&] {
        press({VK_DOWN});
        // Asked on the worker while a menu would still be open: by the time serving returns, it
        // has to be closed already.
        menu_was_up = menu_is_up();
        // Out of the menu and then out of the menu bar, so the frame serves on.
        for (int i = 0; i < 2 && menu_was_up; ++i) {
            close_menu();
            Sleep(200);
        }
    });
    save_picture("modern_alt_up_then_down");
    EXPECT_FALSE(menu_was_up) << "Down opened a menu";
    EXPECT_EQ(focused_name(), rows[static_cast<std::size_t>(from + 1)]);
    EXPECT_EQ(selected_names(), std::vector<std::string>{rows[static_cast<std::size_t>(from + 1)]});
    EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(explorer_keys, back_and_forward_walk_the_folders_shown_by_keys_and_mouse_buttons) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({label});
    show_folder({label, "props"});
    show_folder({label, "props", "folder"});
    // Sent straight to the pane, with the button in the high word of wParam. SendMessageA waits
    // until the serving thread has handled it, so no pause is needed.
    const auto mouse_button = [&](HWND pane, WORD button) {
        serving([&] { SendMessageA(pane, WM_XBUTTONUP, MAKEWPARAM(0, button), 0); });
    };
    press_in(list(), {VK_MENU, VK_LEFT});
    EXPECT_EQ(tree_selection_text(), "props");
    EXPECT_NE(list_index_of("folder"), -1) << "the list shows the folder gone back to";
    press_in(tree(), {VK_MENU, VK_LEFT});
    EXPECT_EQ(tree_selection_text(), label);
    press_in(list(), {VK_MENU, VK_RIGHT});
    EXPECT_EQ(tree_selection_text(), "props");
    mouse_button(list(), XBUTTON2);
    EXPECT_EQ(tree_selection_text(), "folder");
    // At the end there is nowhere further to go.
    press_in(tree(), {VK_MENU, VK_RIGHT});
    EXPECT_EQ(tree_selection_text(), "folder");
    mouse_button(tree(), XBUTTON1);
    EXPECT_EQ(tree_selection_text(), "props");
    // Going up is a visit, which drops the way ahead.
    press_in(list(), {VK_BACK});
    EXPECT_EQ(tree_selection_text(), label);
    press_in(list(), {VK_MENU, VK_RIGHT});
    EXPECT_EQ(tree_selection_text(), label);
    // The visits now end in volume, props, volume, so two steps back give props and then the
    // volume again.
    press_in(list(), {VK_MENU, VK_LEFT});
    EXPECT_EQ(tree_selection_text(), "props");
    press_in(list(), {VK_MENU, VK_LEFT});
    EXPECT_EQ(tree_selection_text(), label);
    EXPECT_EQ(reports, std::vector<std::string>{});
}

// A file's Enter and double-click open it in its program: the transfer tests follow that.
TEST_F(explorer_keys, enter_and_a_double_click_open_a_folder) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({label, "props"});
    select_only("folder");
    press_in(list(), {VK_RETURN});
    EXPECT_EQ(tree_selection_text(), "folder");

    show_folder({label});
    focus(list());
    // The row's position is asked for on the worker, through messages that the serving thread
    // answers.
    serving([&] { double_click_at(row_centre_on_screen("sizes")); });
    EXPECT_EQ(tree_selection_text(), "sizes");
    EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(explorer_keys, ctrl_a_selects_every_row_and_ctrl_shift_c_copies_their_paths) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({label, "props"});
    press_in(list(), {VK_CONTROL, 'A'});
    const std::vector<std::string> rows = list_names();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(selected_names(), rows);
    EXPECT_EQ(status_part(0), "4 object(s) selected");
    set_clipboard_text(L"before");
    press_in(list(), {VK_CONTROL, VK_SHIFT, 'C'});
    std::string expected;
    // Paths are parted by CR LF with none after the last, in the order of the rows.
    for (const std::string& row : rows) expected += (expected.empty() ? "" : "\r\n") + label + "/props/" + row;
    EXPECT_EQ(clipboard_text(), expected);
    // In the tree: the folder's own path.
    press_in(tree(), {VK_CONTROL, VK_SHIFT, 'C'});
    EXPECT_EQ(clipboard_text(), label + "/props");
    // In the tree Ctrl+A is not the list's; the rows stay as they are.
    select_only("readme");
    press_in(tree(), {VK_CONTROL, 'A'});
    EXPECT_EQ(selected_names(), std::vector<std::string>{"readme"});
}

TEST_F(explorer_keys, alt_enter_shows_the_properties_of_the_selected_row_or_the_tree_item) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({label, "props"});
    select_only("readme");
    focus(list());
    serving([&] {
        press({VK_MENU, VK_RETURN});
        HWND sheet = wait_for_sheet("readme");
        ASSERT_NE(sheet, nullptr) << "Alt+Enter shows the sheet";
        EXPECT_EQ(copy_ui_test::control_text(sheet_page(sheet), IDC_PAGE_NAME), "readme");
        shell_test::save_settled_picture(sheet, shell_test::output_folder("views_window") + "/modern_alt_enter_sheet.bmp");
        // Posted, so the worker doesn't wait inside the sheet's closing; it then waits for the
        // window to go, so that the next keys can't reach it.
        PostMessageA(sheet, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });
    // "readme" stays selected in the list, so getting the sheet of "props" shows that the focused
    // pane decides.
    focus(tree());
    serving([&] {
        press({VK_MENU, VK_RETURN});
        HWND sheet = wait_for_sheet("props");
        ASSERT_NE(sheet, nullptr) << "Alt+Enter in the tree: the folder's sheet";
        PostMessageA(sheet, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });
}

TEST_F(explorer_keys, shift_f10_and_the_menu_key_open_the_context_menu_at_the_focused_row) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({label, "props"});
    select_only("readme");
    const struct {
        const char* name;
        std::vector<WORD> keys;
    } cases[] = {{"shift+f10", {VK_SHIFT, VK_F10}}, {"menu key", {VK_APPS}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focus(list());
        serving([&] {
            press(c.keys);
            HWND menu = wait_for_menu();
            ASSERT_NE(menu, nullptr) << "the list's context menu";
            // With the label's bottom at y = 200 on the screen, a menu top from 196 to 204 passes;
            // sideways the margin is 24 pixels.
            RECT row{};
            ListView_GetItemRect(list(), list_index_of("readme"), &row, LVIR_LABEL);
            POINT bottom{row.left, row.bottom};
            ClientToScreen(list(), &bottom);
            RECT at{};
            GetWindowRect(menu, &at);
            EXPECT_NEAR(at.top, bottom.y, 4) << "opened below the focused row";
            EXPECT_NEAR(at.left, bottom.x, 24) << "opened at the row's text";
            if (c.keys.size() == 1) copy_ui_test::save_picture(frame->handle(), "modern_menu_key_context_menu");
            close_menu();
        });
        EXPECT_FALSE(menu_is_up());
    }
    // The list's menu chosen from the keyboard works on the selected row.
    focus(list());
    serving([&] {
        press({VK_APPS});
        ASSERT_NE(wait_for_menu(), nullptr);
        choose_menu_letter('r');
        HWND sheet = wait_for_sheet("readme");
        ASSERT_NE(sheet, nullptr) << "P&roperties of the menu opened by the key";
        PostMessageA(sheet, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });
    focus(tree());
    serving([&] {
        press({VK_SHIFT, VK_F10});
        HWND menu = wait_for_menu();
        ASSERT_NE(menu, nullptr) << "the tree's context menu";
        RECT item{};
        // TRUE asks for the rectangle of the item's text rather than of the whole line.
        TreeView_GetItemRect(tree(), TreeView_GetSelection(tree()), &item, TRUE);
        POINT bottom{item.left, item.bottom};
        ClientToScreen(tree(), &bottom);
        RECT at{};
        GetWindowRect(menu, &at);
        EXPECT_NEAR(at.top, bottom.y, 4) << "opened below the selected item";
        close_menu();
    });
    EXPECT_EQ(views->selection()->context_item(), TreeView_GetSelection(tree()));
}

TEST_F(explorer_keys, f5_and_view_refresh_read_the_folder_again_and_keep_the_selection) {
    mode = program_mode::modern;
    open_selection_image();
    HMENU view = GetSubMenu(GetMenu(frame->handle()), 1);
    const int count = GetMenuItemCount(view);
    ASSERT_GT(count, 0);
    EXPECT_EQ(GetMenuItemID(view, count - 1), static_cast<UINT>(ID_VIEW_REFRESH)) << "last in View";
    char text[64] = {};
    GetMenuStringA(view, ID_VIEW_REFRESH, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Refresh\tF5");
    for (const bool by_menu : {false, true}) {
        SCOPED_TRACE(by_menu ? "View > Refresh" : "F5");
        show_folder({label, "props"});
        const std::vector<std::string> before = list_names();
        select_only("readme");
        set_row_selected("huge", true);
        // A stale row the reading again must drop: the control's own text changed.
        ListView_SetItemText(list(), list_index_of("link"), 0, const_cast<char*>("stale"));
        if (by_menu) {
            focus(list());
            post_command(ID_VIEW_REFRESH);
            // The posted command is handled during this round; the script only keeps the loop
            // running long enough.
            serving([] { Sleep(300); });
        } else {
            press_in(list(), {VK_F5});
        }
        EXPECT_EQ(list_names(), before);
        std::vector<std::string> selected = selected_names();
        // Sorted because the names come in row order, which this check does not depend on.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::string>{"huge", "readme"}));
        EXPECT_EQ(focused_name(), "readme");
        EXPECT_EQ(status_part(0), "2 object(s) selected");
    }
}

TEST_F(explorer_keys, copy_to_is_in_the_file_menu_and_ctrl_shift_t_asks_for_the_folder) {
    mode = program_mode::modern;
    open_selection_image();
    HMENU file = GetSubMenu(GetMenu(frame->handle()), 0);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(file); ++i) ids.push_back(GetMenuItemID(file, i));
    const auto copy_to = std::find(ids.begin(), ids.end(), static_cast<UINT>(ID_COPY_TO));
    ASSERT_NE(copy_to, ids.end());
    ASSERT_NE(copy_to + 1, ids.end());
    // A separator would take a position of its own, so this also shows that none stands between
    // the two.
    EXPECT_EQ(*(copy_to + 1), static_cast<UINT>(ID_PROPERTIES)) << "just above Properties";
    char text[64] = {};
    GetMenuStringA(file, ID_COPY_TO, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, copy_to_menu_text);

    show_folder({label, "props"});
    select_only("readme");
    for (HWND pane : {list(), tree()}) {
        focus(pane);
        serving([&] {
            press({VK_CONTROL, VK_SHIFT, 'T'});
            HWND browse = shell_test::wait_for_top_level(
                [](HWND w) {
                    char class_name[16] = {};
                    GetClassNameA(w, class_name, sizeof class_name);
                    DWORD process = 0;
                    GetWindowThreadProcessId(w, &process);
                    // The class is shared by all standard dialogs, so the process check keeps
                    // another program's dialog from being taken for this one.
                    return process == GetCurrentProcessId() && IsWindowVisible(w) &&
                           lstrcmpA(class_name, "#32770") == 0;
                },
                5000);
            ASSERT_NE(browse, nullptr) << "Copy to... asks for the folder";
            if (pane == list())
                shell_test::save_settled_picture(browse,
                                                 shell_test::output_folder("views_window") + "/modern_copy_to_by_key.bmp");
            PostMessageA(browse, WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(copy_ui_test::wait_until_gone(browse));
        });
    }
}

TEST_F(explorer_keys, typing_a_name_goes_to_its_row_and_to_its_tree_item) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({label, "props"});
    // Starts on another row, so that the typing has to move the focus and the selection.
    select_only("folder");
    press_in(list(), {'R', 'E'});
    EXPECT_EQ(focused_name(), "readme");
    EXPECT_EQ(selected_names(), std::vector<std::string>{"readme"});
    show_folder({label});
    press_in(tree(), {'S', 'I'});
    EXPECT_EQ(tree_selection_text(), "sizes");
    EXPECT_EQ(list_names().size(), 5u) << "the list shows what the tree went to";
}

// Classic mode: Backspace and the other keys are the controls' own; the File menu
// is the resource's.
TEST_F(explorer_keys, classic_mode_leaves_the_keys_to_the_controls) {
    // The mode is left at the fixture's default, which is classic.
    open_selection_image();
    show_folder({label, "props", "folder"});
    press_in(list(), {VK_BACK});
    EXPECT_EQ(tree_selection_text(), "folder");
    press_in(list(), {VK_MENU, VK_UP});
    EXPECT_EQ(tree_selection_text(), "folder");
    show_folder({label, "props"});
    press_in(list(), {VK_MENU, VK_LEFT});
    EXPECT_EQ(tree_selection_text(), "props") << "no history in classic mode";
    HMENU file = GetSubMenu(GetMenu(frame->handle()), 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(ID_PROPERTIES));
    show_folder({label, "props"});
    select_only("readme");
    focus(list());
    serving([&] {
        press({VK_APPS});
        EXPECT_EQ(wait_for_menu(1000), nullptr) << "no menu from the key in classic mode";
        // A menu that did open would hold the serving thread in its own loop, and the test would
        // hang instead of failing.
        if (menu_is_up()) close_menu();
    });
}

}  // namespace
