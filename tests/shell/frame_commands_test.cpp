// The command vocabulary on the real frame: view modes and the list's style, Auto Arrange,
// the bar toggles, menu pop-up states, toolbar states after the idle step, accelerators,
// the commands handed to the views, Close and the saved settings applied at creation.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/shell/frame_fixture.h"

namespace {

using frame_commands = frame_fixture;

// The mode tests loop over all four ids, so they catch a mark left on the old mode as well as one
// missing from the new mode.
constexpr WORD view_commands[] = {ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS};

bool toolbar_checked(const main_frame& f, WORD command) {
    return SendMessageA(f.toolbar(), TB_ISBUTTONCHECKED, command, 0) != 0;
}

bool toolbar_enabled(const main_frame& f, WORD command) {
    return SendMessageA(f.toolbar(), TB_ISBUTTONENABLED, command, 0) != 0;
}

// GetMenuState cannot tell a radio bullet from a plain check mark, so this asks for the item type
// as well as the state. If the command is not in the menu, the call fails, the zeroed item stays
// as it was and the result is false.
bool radio_marked(HMENU menu, UINT command) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE;
    GetMenuItemInfoA(menu, command, FALSE, &item);
    return (item.fType & MFT_RADIOCHECK) && (item.fState & MFS_CHECKED);
}

// Menu IDR_ARRANGE_FILES_MENU as the views attach it: the frame applies its states when it pops up.
class arrange_menu {
public:
    arrange_menu() : menu_(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_ARRANGE_FILES_MENU))) {}
    // LoadMenuA returns a bar whose first entry is the pop-up itself. The submenu belongs to the
    // loaded menu, so keep this object alive while the handle is in use.
    HMENU popup() const { return GetSubMenu(menu_.get(), 0); }

private:
    kit::menu_handle menu_;
};

struct view_mode_case {
    const char* name;
    WORD command;
    // Compared after masking with LVS_TYPEMASK. LVS_ICON is 0, so it could not be tested as a
    // single set bit.
    DWORD list_view_bits;
    // Whether Auto Arrange can be chosen in this mode: true for the two icon modes, false for List
    // and Details.
    bool arrange_enabled;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const view_mode_case& c, std::ostream* os) { *os << c.name; }

class frame_view_modes : public frame_fixture, public ::testing::WithParamInterface<view_mode_case> {};

TEST_P(frame_view_modes, command_sets_style_setting_checks_and_radio_mark) {
    const view_mode_case& c = GetParam();
    // Start from the one mode the case does not name, so every change is visible.
    key.set_dword("", "view_type", c.command == ID_VIEW_DETAILS ? 0 : 3);
    // The registry value has to be written before this call, because the frame takes its starting
    // mode from the settings when it is created.
    open_frame();

    EXPECT_EQ(command(c.command), 0);
    // The setting is the distance from the first view command, so the four ids must stay
    // consecutive in the resource header. Large Icons gives 0 and Details gives 3.
    EXPECT_EQ(settings->view_type, c.command - ID_VIEW_LARGE_ICONS);
    EXPECT_EQ(GetWindowLongPtrA(frame->item_list(), GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG_PTR>(c.list_view_bits));
    for (WORD other : view_commands) {
        SCOPED_TRACE(other);
        const bool chosen = other == c.command;
        EXPECT_EQ((popup_state(view_menu(), other) & MF_CHECKED) != 0, chosen);
        // Checked apart from MF_CHECKED, because an item can carry a check mark without being
        // drawn as a radio item.
        EXPECT_EQ(radio_marked(view_menu(), other), chosen);
    }
    arrange_menu arrange;
    const UINT auto_arrange = popup_state(arrange.popup(), ID_AUTO_ARRANGE);
    // The check mark goes away together with the enabled state, although the option itself stays
    // on. In Details the item is therefore both grayed and unchecked.
    EXPECT_EQ((auto_arrange & MF_GRAYED) == 0, c.arrange_enabled);
    EXPECT_EQ((auto_arrange & MF_CHECKED) != 0, c.arrange_enabled) << "Auto Arrange is on by default";
}

TEST_P(frame_view_modes, toolbar_follows_only_when_the_loop_goes_idle) {
    const view_mode_case& c = GetParam();
    key.set_dword("", "view_type", c.command == ID_VIEW_DETAILS ? 0 : 3);
    open_frame();
    // The mode the frame was opened in: Large Icons when the case is Details, otherwise Details.
    // It matches the value written to the key above.
    const WORD before = c.command == ID_VIEW_DETAILS ? ID_VIEW_LARGE_ICONS : ID_VIEW_DETAILS;
    // Without this the later check on the same button could fail for a wrong start and look like
    // an early update.
    ASSERT_TRUE(toolbar_checked(*frame, before));

    command(c.command);
    EXPECT_TRUE(toolbar_checked(*frame, before)) << "no change before the idle step";
    EXPECT_FALSE(toolbar_checked(*frame, c.command));
    // The idle step copies the pending states to the buttons. The loop below then also proves that
    // the old button was released.
    run_until_idle();
    for (WORD other : view_commands) {
        SCOPED_TRACE(other);
        EXPECT_EQ(toolbar_checked(*frame, other), other == c.command);
    }
}

// The lambda turns the case name into the test name suffix. GoogleTest needs these to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(modes, frame_view_modes,
                         ::testing::Values(view_mode_case{"large_icons", ID_VIEW_LARGE_ICONS, LVS_ICON, true},
                                           view_mode_case{"small_icons", ID_VIEW_SMALL_ICONS, LVS_SMALLICON, true},
                                           view_mode_case{"list", ID_VIEW_LIST, LVS_LIST, false},
                                           view_mode_case{"details", ID_VIEW_DETAILS, LVS_REPORT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(frame_commands, auto_arrange_check_survives_a_trip_through_details) {
    open_frame();
    arrange_menu arrange;
    // The steps build on each other, so their order matters. In each row the check equals enabled
    // and setting together: Details gives false and true, hence no check, while the setting
    // survives for the return to Large Icons.
    struct step {
        const char* description;
        WORD command;
        bool enabled;
        bool checked;
        bool setting;
    } steps[] = {
        {"Large Icons at start, option on", 0, true, true, true},
        {"Details grays it and clears the check", ID_VIEW_DETAILS, false, false, true},
        {"back to Large Icons restores the check", ID_VIEW_LARGE_ICONS, true, true, true},
        {"the toggle turns it off", ID_AUTO_ARRANGE, true, false, false},
        {"List grays it", ID_VIEW_LIST, false, false, false},
        {"Small Icons shows the option as it was left", ID_VIEW_SMALL_ICONS, true, false, false},
        {"the toggle turns it on again", ID_AUTO_ARRANGE, true, true, true},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.description);
        // Command 0 marks the first row, which looks at the opening state without sending
        // anything.
        if (s.command) command(s.command);
        // The menu is popped up again after each step, since its items are brought up to date at
        // that moment and not when the command runs.
        const UINT state = popup_state(arrange.popup(), ID_AUTO_ARRANGE);
        EXPECT_EQ((state & MF_GRAYED) == 0, s.enabled);
        EXPECT_EQ((state & MF_CHECKED) != 0, s.checked);
        EXPECT_EQ(settings->auto_arrange_icons, s.setting);
    }
}

TEST_F(frame_commands, bar_toggles_hide_and_show_their_bar_and_follow_in_the_menu) {
    open_frame();
    struct toggle {
        const char* description;
        WORD command;
        // Pointers to members let one loop body drive both bars: this one fetches the window and
        // the next one reads the matching setting.
        HWND (main_frame::*bar)() const noexcept;
        bool app_settings::*setting;
    } toggles[] = {
        {"toolbar", ID_VIEW_TOOLBAR, &main_frame::toolbar, &app_settings::show_tool_bar},
        {"status bar", ID_VIEW_STATUS_BAR, &main_frame::status_bar, &app_settings::show_status_bar},
    };
    for (const toggle& t : toggles) {
        SCOPED_TRACE(t.description);
        HWND bar = ((*frame).*t.bar)();
        // Both bars start out shown, so the first command hides the bar and the second brings it
        // back.
        for (bool shown_after : {false, true}) {
            command(t.command);
            // Reads the bar's own style bit. IsWindowVisible would also depend on whether the
            // parent windows are visible.
            EXPECT_EQ((GetWindowLongPtrA(bar, GWL_STYLE) & WS_VISIBLE) != 0, shown_after);
            EXPECT_EQ((*settings).*t.setting, shown_after);
            EXPECT_EQ((popup_state(view_menu(), t.command) & MF_CHECKED) != 0, shown_after);
        }
    }
}

TEST_F(frame_commands, menu_popups_take_enabled_and_checked_states_where_the_command_is) {
    open_frame();
    kit::ui_update_table& table = frame->update_table();
    // Changes the table alone. The menus are expected to pick the state up when each of them is
    // popped up below.
    table.set_enabled(ID_PROPERTIES, false);
    struct popup_case {
        const char* description;
        HMENU popup;
    } popups[] = {
        {"File menu", file_menu()},
        {"list context menu", frame->list_context_menu()},
        {"tree context menu", frame->tree_context_menu()},
    };
    for (const popup_case& p : popups) {
        SCOPED_TRACE(p.description);
        ASSERT_NE(p.popup, nullptr);
        EXPECT_TRUE(popup_state(p.popup, ID_PROPERTIES) & MF_GRAYED);
    }
    table.set_enabled(ID_PROPERTIES, true);
    for (const popup_case& p : popups) {
        SCOPED_TRACE(p.description);
        // Both bits are masked, because an item can be disabled without being grayed and would
        // still refuse the command.
        EXPECT_EQ(popup_state(p.popup, ID_PROPERTIES) & (MF_GRAYED | MF_DISABLED), 0u);
    }
    // Items the table does not know keep their state: Copy to is never touched.
    EnableMenuItem(frame->tree_context_menu(), ID_COPY_TO, MF_BYCOMMAND | MF_GRAYED);
    // The item was grayed directly in the menu, behind the table's back. If the pop-up handler
    // enabled items it has no entry for, this bit would be lost.
    EXPECT_TRUE(popup_state(frame->tree_context_menu(), ID_COPY_TO) & MF_GRAYED);
    // The system menu holds none of the table's commands and keeps its items.
    HMENU system_menu = GetSystemMenu(frame->handle(), FALSE);
    const UINT close_before = GetMenuState(system_menu, SC_CLOSE, MF_BYCOMMAND);
    // The high word TRUE marks the pop-up as the window menu, which is how Windows announces it.
    // The message is sent directly with that flag so that the frame meets the real form.
    send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system_menu), MAKELPARAM(0, TRUE));
    EXPECT_EQ(GetMenuState(system_menu, SC_CLOSE, MF_BYCOMMAND), close_before);
}

TEST_F(frame_commands, up_one_level_button_changes_state_only_at_the_idle_step) {
    open_frame();
    ASSERT_TRUE(toolbar_enabled(*frame, ID_UP_ONE_LEVEL));
    frame->update_table().set_enabled(ID_UP_ONE_LEVEL, false);
    // The table already holds the new state here, but the button still shows the old one.
    EXPECT_TRUE(toolbar_enabled(*frame, ID_UP_ONE_LEVEL));
    run_until_idle();
    EXPECT_FALSE(toolbar_enabled(*frame, ID_UP_ONE_LEVEL));
    // Applying the states must also clear the toolbar's pending bit, otherwise the table would
    // still report work for a toolbar that is up to date.
    EXPECT_EQ(frame->update_table().pending() & kit::ui_update_table::toolbar_target, 0);
    frame->update_table().set_enabled(ID_UP_ONE_LEVEL, true);
    run_until_idle();
    EXPECT_TRUE(toolbar_enabled(*frame, ID_UP_ONE_LEVEL));
}

TEST_F(frame_commands, view_commands_are_handed_to_the_views) {
    open_frame();
    struct forwarded {
        WORD id;
        WORD code;
        // Whether the views should see the command. The folder box shows that the notification
        // code counts too: CBN_SELCHANGE is passed on, while CBN_DROPDOWN and CBN_SETFOCUS from
        // the same control are not.
        bool handed;
    } cases[] = {
        {ID_UP_ONE_LEVEL, 0, true},
        {ID_PROPERTIES, 0, true},
        {ID_ARRANGE_BY_NAME, 0, true},
        {ID_ARRANGE_BY_TYPE, 0, true},
        {ID_ARRANGE_BY_SIZE, 0, true},
        {ID_ARRANGE_BY_DATE, 0, true},
        {ID_COPY_TO, 0, true},
        {IDC_FOLDER_BOX, CBN_SELCHANGE, true},
        {IDC_FOLDER_BOX, CBN_DROPDOWN, false},
        {IDC_FOLDER_BOX, CBN_SETFOCUS, false},
        {ID_EDIT_COPY, 1, false},
        {ID_ARRANGE_ICONS, 0, false},
    };
    for (const forwarded& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " code " + std::to_string(c.code));
        // The log is shared by all rows, so it is emptied first and its size then speaks for one
        // command.
        views.commands.clear();
        // A control notification carries the control's window handle, a menu command carries none.
        // The result is 0 whether or not the command is handed on.
        EXPECT_EQ(command(c.id, c.code, c.id == IDC_FOLDER_BOX ? frame->folder_box() : nullptr), 0);
        // An assertion and not an expectation, because the lines below read element 0 and must not
        // run on an empty log.
        ASSERT_EQ(views.commands.size(), c.handed ? 1u : 0u);
        if (c.handed) {
            EXPECT_EQ(views.commands[0].id, c.id);
            EXPECT_EQ(views.commands[0].code, c.code);
        }
    }
}

struct accelerator_case {
    const char* name;
    // For letters the virtual key code equals the upper-case character, so 'N' can stand here
    // directly.
    UINT vk;
    bool control;
    bool shift;
    bool alt;
    bool consumed;
};

// The last four rows are near misses. Modifiers have to match exactly: Ctrl+C is taken but plain C
// is not, Shift+Delete is taken but Delete is not, and F6 works alone or with Shift but not with
// Ctrl.
const accelerator_case accelerator_cases[] = {
    {"ctrl_n", 'N', true, false, false, true},
    {"ctrl_o", 'O', true, false, false, true},
    {"ctrl_s", 'S', true, false, false, true},
    {"ctrl_p", 'P', true, false, false, true},
    {"ctrl_z", 'Z', true, false, false, true},
    {"ctrl_x", 'X', true, false, false, true},
    {"ctrl_c", 'C', true, false, false, true},
    {"ctrl_v", 'V', true, false, false, true},
    {"alt_backspace", VK_BACK, false, false, true, true},
    {"shift_delete", VK_DELETE, false, true, false, true},
    {"ctrl_insert", VK_INSERT, true, false, false, true},
    {"shift_insert", VK_INSERT, false, true, false, true},
    {"f6", VK_F6, false, false, false, true},
    {"shift_f6", VK_F6, false, true, false, true},
    {"plain_c", 'C', false, false, false, false},
    {"ctrl_q", 'Q', true, false, false, false},
    {"delete", VK_DELETE, false, false, false, false},
    {"ctrl_f6", VK_F6, true, false, false, false},
};

// The keyboard state that TranslateAccelerator reads, set for one key and put back.
class held_modifiers {
public:
    explicit held_modifiers(const accelerator_case& c) {
        GetKeyboardState(saved_);
        BYTE state[256];
        // Starts from the current state so that other keys and the toggle keys keep their values;
        // just the three modifiers are replaced.
        std::copy(std::begin(saved_), std::end(saved_), state);
        // The high bit, 0x80, means the key is down. Modifiers the case does not want are set to
        // 0, so a key held on the real keyboard cannot leak into the case.
        state[VK_CONTROL] = c.control ? 0x80 : 0;
        state[VK_SHIFT] = c.shift ? 0x80 : 0;
        state[VK_MENU] = c.alt ? 0x80 : 0;
        SetKeyboardState(state);
    }
    // Puts the thread's keyboard state back. Otherwise a held Ctrl would carry over into later
    // tests on the same thread.
    ~held_modifiers() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

void PrintTo(const accelerator_case& c, std::ostream* os) { *os << c.name; }

class frame_accelerators : public frame_fixture, public ::testing::WithParamInterface<accelerator_case> {};

TEST_P(frame_accelerators, keys_of_table_128_are_consumed_by_the_filter_and_change_nothing) {
    const accelerator_case& c = GetParam();
    open_frame();
    // Has to live until the filter has run, because the modifiers are read from the keyboard state
    // and not from the message.
    held_modifiers held(c);
    MSG key_down{};
    key_down.hwnd = frame->item_list();
    // Windows delivers a key pressed with Alt as WM_SYSKEYDOWN, so the filter has to accept both
    // messages.
    key_down.message = c.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    key_down.wParam = c.vk;
    // The low word is a repeat count of 1 and bit 29 says that Alt is down. Alt+Backspace
    // therefore gets 0x20000001 and the other rows get 1.
    key_down.lParam = 1 | (c.alt ? (1 << 29) : 0);
    const bool consumed = loop.pre_translate(key_down);
    EXPECT_EQ(consumed, c.consumed);
    // TranslateAccelerator sends its command and returns after it was processed, so any effect
    // would already be visible here without running the loop.
    if (consumed) {
        // What the translation sent to the frame has no handler.
        EXPECT_EQ(settings->view_type, 0);
        EXPECT_TRUE(settings->show_tool_bar);
        EXPECT_TRUE(settings->show_status_bar);
        EXPECT_TRUE(views.commands.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(keys, frame_accelerators, ::testing::ValuesIn(accelerator_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the keys that reach the list's own procedure, past the frame's subclass.
class key_counter {
public:
    explicit key_counter(HWND window) : window_(window) {
        // The property must be in place before the procedure is swapped, because procedure() uses
        // it to find the object and does not test for null.
        SetPropA(window, "key_counter", this);
        previous_ =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure)));
    }
    // Undoes the constructor in reverse order: once the old procedure is back, nothing looks for
    // the property. The counter must go before the window does, which holds for a local in a test
    // whose frame belongs to the fixture.
    ~key_counter() {
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        RemovePropA(window_, "key_counter");
    }
    int keys_of(UINT vk) const { return vk < 256 ? counts_[vk] : 0; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
        // A window procedure has no this pointer, so the object is fetched from the window
        // property.
        auto* self = static_cast<key_counter*>(GetPropA(window, "key_counter"));
        // WM_SYSKEYDOWN is not counted, so keys pressed with Alt do not show up. The range test
        // keeps the index inside the 256 counters.
        if (id == WM_KEYDOWN && wparam < 256) ++self->counts_[wparam];
        // The old procedure is called through CallWindowProcA, since the value returned by
        // SetWindowLongPtrA may be a special handle and not a plain function address.
        return CallWindowProcA(self->previous_, window, id, wparam, lparam);
    }
    HWND window_;
    WNDPROC previous_ = nullptr;
    int counts_[256] = {};
};

TEST_F(frame_commands, ctrl_c_in_the_item_list_never_reaches_the_list) {
    open_frame();
    key_counter counter(frame->item_list());
    {
        held_modifiers held(accelerator_case{"ctrl_c", 'C', true, false, false, true});
        // Posted and not sent, so that the key travels through the message loop and its filter.
        // SendMessageA would go straight to the window procedure.
        PostMessageA(frame->item_list(), WM_KEYDOWN, 'C', 1);
        run_until_idle();
    }
    EXPECT_EQ(counter.keys_of('C'), 0);
    PostMessageA(frame->item_list(), WM_KEYDOWN, 'C', 1);
    run_until_idle();
    // This half also proves that the counter works; without it the zero above could just mean that
    // nothing is ever counted.
    EXPECT_EQ(counter.keys_of('C'), 1) << "without Ctrl the key is the list's";
}

TEST_F(frame_commands, close_ends_the_loop_with_code_1_after_the_tear_down) {
    open_frame();
    EXPECT_EQ(command(ID_APP_CLOSE), 0);
    EXPECT_NE(frame->handle(), nullptr) << "Close only posts WM_CLOSE";
    // The loop handles the posted WM_CLOSE, the window is torn down, and run() returns the exit
    // code of the quit message.
    EXPECT_EQ(loop.run(), 1);
    EXPECT_EQ(frame->handle(), nullptr);
    EXPECT_EQ(views.disk_deletions, 1);
}

struct saved_state_case {
    const char* name;
    DWORD view_type;
    // A DWORD and not a bool, so that a case can store a raw value such as 2 and see how it is
    // read.
    DWORD show_tool_bar;
    DWORD show_status_bar;
    DWORD list_view_bits;
    WORD checked_view;  // 0: none
    bool tool_bar_shown;
    bool status_bar_shown;
};

void PrintTo(const saved_state_case& c, std::ostream* os) { *os << c.name; }

class frame_saved_state : public frame_fixture, public ::testing::WithParamInterface<saved_state_case> {};

TEST_P(frame_saved_state, creation_applies_the_saved_mode_and_bars) {
    const saved_state_case& c = GetParam();
    key.set_dword("", "view_type", c.view_type);
    key.set_dword("", "show_tool_bar", c.show_tool_bar);
    key.set_dword("", "show_status_bar", c.show_status_bar);
    // The key is filled first, since the settings are loaded and applied while the frame is
    // opened.
    open_frame();
    EXPECT_EQ(GetWindowLongPtrA(frame->item_list(), GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG_PTR>(c.list_view_bits));
    for (WORD view : view_commands) {
        SCOPED_TRACE(view);
        // With checked_view 0 no command matches, so all four menu items and all four buttons must
        // be unmarked.
        EXPECT_EQ((popup_state(view_menu(), view) & MF_CHECKED) != 0, view == c.checked_view);
        EXPECT_EQ(toolbar_checked(*frame, view), view == c.checked_view);
    }
    EXPECT_EQ((GetWindowLongPtrA(frame->toolbar(), GWL_STYLE) & WS_VISIBLE) != 0, c.tool_bar_shown);
    EXPECT_EQ((GetWindowLongPtrA(frame->status_bar(), GWL_STYLE) & WS_VISIBLE) != 0, c.status_bar_shown);
    EXPECT_EQ((popup_state(view_menu(), ID_VIEW_TOOLBAR) & MF_CHECKED) != 0, c.tool_bar_shown);
    EXPECT_EQ((popup_state(view_menu(), ID_VIEW_STATUS_BAR) & MF_CHECKED) != 0, c.status_bar_shown);
    EXPECT_EQ(settings->view_type, static_cast<std::int32_t>(c.view_type)) << "an unknown mode is kept as it is";
}

// The last two rows hold odd values. Mode 7 shows the report style with nothing marked and is not
// rewritten in the settings. A toolbar flag of 2 counts as false, so the bar is hidden, while 1
// shows it.
INSTANTIATE_TEST_SUITE_P(
    saved, frame_saved_state,
    ::testing::Values(saved_state_case{"large_icons_both_bars", 0, 1, 1, LVS_ICON, ID_VIEW_LARGE_ICONS, true, true},
                      saved_state_case{"list_no_toolbar", 2, 0, 1, LVS_LIST, ID_VIEW_LIST, false, true},
                      saved_state_case{"details_no_status_bar", 3, 1, 0, LVS_REPORT, ID_VIEW_DETAILS, true, false},
                      saved_state_case{"unknown_mode_7_stays_details", 7, 1, 1, LVS_REPORT, 0, true, true},
                      saved_state_case{"toolbar_flag_2_is_false", 1, 2, 1, LVS_SMALLICON, ID_VIEW_SMALL_ICONS, false,
                                       true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
