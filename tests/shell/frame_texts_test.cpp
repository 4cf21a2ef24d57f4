// Texts the frame-window base gives: menu help in the status bar's simple part and the
// toolbar's tooltips, both from the string table.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "resources/resource_ids.h"
#include "tests/shell/frame_fixture.h"

namespace {

// Plays the part of the menu and of the tooltip control: it sends the frame the messages they
// would send and compares the texts that come back with literal tables. Menu help is read from the
// status bar, which turns simple while an item is pointed at and returns to its panes when the
// menu closes. Tooltip texts come back through the request structure itself. Each table row runs
// as a test of its own with a fresh frame.
class frame_texts : public frame_fixture {
protected:
    // The simple pane's text and drawing flags. Windows reads the simple pane as
    // SB_SIMPLEID; Wine keeps it in pane 0 while the bar is simple.
    std::pair<std::string, WORD> simple_status_text() const {
        char text[512] = {};
        LRESULT r = SendMessageA(frame->status_bar(), SB_GETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(text));
        // The result holds the text length in its low word and the drawing flags in its high word.
        // An empty text drawn without borders still gives 0x01000000, so only a reply with neither
        // text nor flags leads to the second try.
        if (r == 0) r = SendMessageA(frame->status_bar(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
        return {text, HIWORD(r)};
    }
    bool status_is_simple() const { return SendMessageA(frame->status_bar(), SB_ISSIMPLE, 0, 0) != 0; }
};

struct help_case {
    const char* name;
    UINT item;  // command, or position for a pop-up
    UINT flags;
    const char* text;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of help_case.
// Failures then show the row's name instead of its bytes.
void PrintTo(const help_case& c, std::ostream* os) { *os << c.name; }

// Texts must match the string table letter for letter, odd spellings included. Rows with
// MF_SYSMENU hold system commands, whose low four bits Windows uses itself: SC_MOVE | 0x2 is
// 0xF012 and has to find the help of 0xF010.
const help_case help_cases[] = {
    {"by_size", ID_ARRANGE_BY_SIZE, MF_HILITE, "Sorts items by size, from smallest to largest."},
    {"large_icons_help_before_the_line_break", ID_VIEW_LARGE_ICONS, MF_HILITE, "Displays items by using large icons."},
    {"auto_arrange_without_tip", ID_AUTO_ARRANGE, MF_HILITE, "Arranges the icons automaticaly."},
    {"up_one_level_has_an_empty_help", ID_UP_ONE_LEVEL, MF_HILITE, ""},
    {"arrange_icons_pop_up_is_empty", 8, MF_HILITE | MF_POPUP, ""},
    {"arrange_icons_without_a_string_is_empty", ID_ARRANGE_ICONS, MF_HILITE, ""},
    {"close", ID_APP_CLOSE, MF_HILITE, "Quit the application"},
    {"system_size", SC_SIZE, MF_HILITE | MF_SYSMENU, "Change the window size"},
    {"system_minimize", SC_MINIMIZE, MF_HILITE | MF_SYSMENU, "Reduce the window to an icon"},
    {"system_maximize", SC_MAXIMIZE, MF_HILITE | MF_SYSMENU, "Enlarge the window to full size"},
    {"system_close", SC_CLOSE, MF_HILITE | MF_SYSMENU, "Close the active window"},
    {"system_restore", SC_RESTORE, MF_HILITE | MF_SYSMENU, "Restore the window to normal size"},
    {"system_task_list", SC_TASKLIST, MF_HILITE | MF_SYSMENU, "Activate Task List"},
    {"system_command_with_low_bits", SC_MOVE | 0x2, MF_HILITE | MF_SYSMENU, "Change the window position"},
};

class frame_menu_help : public frame_texts, public ::testing::WithParamInterface<help_case> {};

TEST_P(frame_menu_help, pointing_at_an_item_shows_its_help_in_the_simple_part) {
    const help_case& c = GetParam();
    open_frame();
    send(WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), reinterpret_cast<LPARAM>(view_menu()));
    EXPECT_TRUE(status_is_simple());
    const auto [text, drawing] = simple_status_text();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(drawing & SBT_NOBORDERS, SBT_NOBORDERS);
    // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed.
    send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_FALSE(status_is_simple()) << "a closing menu gives the panes back";
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(items, frame_menu_help, ::testing::ValuesIn(help_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct tip_case {
    const char* name;
    UINT command;
    const char* tip;
};

void PrintTo(const tip_case& c, std::ostream* os) { *os << c.name; }

// Rows with an empty tip still expect an answer: the frame has to supply an empty string, not
// leave the request untouched.
const tip_case tip_cases[] = {
    {"up_one_level", ID_UP_ONE_LEVEL, "Up One Level"},
    {"properties", ID_PROPERTIES, "Properties"},
    {"large_icons", ID_VIEW_LARGE_ICONS, "Large Icons"},
    {"small_icons", ID_VIEW_SMALL_ICONS, "Small Icons"},
    {"list", ID_VIEW_LIST, "List"},
    {"details", ID_VIEW_DETAILS, "Details"},
    {"about", ID_APP_ABOUT, "About"},
    {"copy_to_misspelt_as_written", ID_COPY_TO, "Copy files(s)"},
    {"auto_arrange_has_no_tip", ID_AUTO_ARRANGE, ""},
    {"unknown_command_has_no_tip", 12345, ""},
};

class frame_tooltips : public frame_texts, public ::testing::WithParamInterface<tip_case> {};

TEST_P(frame_tooltips, tool_of_a_command_gets_the_text_after_the_line_break) {
    const tip_case& c = GetParam();
    open_frame();

    NMTTDISPINFOA narrow{};
    narrow.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageA(frame->toolbar(), TB_GETTOOLTIPS, 0, 0));
    narrow.hdr.idFrom = c.command;
    narrow.hdr.code = TTN_GETDISPINFOA;
    // The buffer is filled without a terminator, so a text the frame did not write shows up as a
    // run of x.
    std::fill(std::begin(narrow.szText), std::end(narrow.szText), 'x');
    send(WM_NOTIFY, c.command, reinterpret_cast<LPARAM>(&narrow));
    ASSERT_NE(narrow.lpszText, nullptr);
    EXPECT_STREQ(narrow.lpszText, c.tip);
    // This flag tells the tooltip control to keep the text and not ask for it again.
    EXPECT_TRUE(narrow.uFlags & TTF_DI_SETITEM);

    NMTTDISPINFOW wide{};
    // The same sender and command are asked again, with only the code changed to the wide form.
    wide.hdr = narrow.hdr;
    wide.hdr.code = TTN_GETDISPINFOW;
    send(WM_NOTIFY, c.command, reinterpret_cast<LPARAM>(&wide));
    ASSERT_NE(wide.lpszText, nullptr);
    // Widening character by character is enough because the tips are plain ASCII.
    EXPECT_EQ(std::wstring(wide.lpszText), std::wstring(c.tip, c.tip + std::strlen(c.tip)));
}

INSTANTIATE_TEST_SUITE_P(commands, frame_tooltips, ::testing::ValuesIn(tip_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(frame_texts, tool_identified_by_its_window_gets_no_text) {
    open_frame();
    NMTTDISPINFOA request{};
    request.hdr.idFrom = reinterpret_cast<UINT_PTR>(frame->folder_box());
    request.hdr.code = TTN_GETDISPINFOA;
    // With this flag idFrom is a window handle and not a command, so it must not be looked up as a
    // string number.
    request.uFlags = TTF_IDISHWND;
    std::fill(std::begin(request.szText), std::end(request.szText), 'x');
    send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    ASSERT_NE(request.lpszText, nullptr);
    EXPECT_STREQ(request.lpszText, "");
}

TEST_F(frame_texts, toolbar_tooltip_control_asks_the_frame_for_its_texts) {
    open_frame();
    HWND tips = reinterpret_cast<HWND>(SendMessageA(frame->toolbar(), TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    // Picks the properties and details rows by position. A row inserted above them in tip_cases
    // changes which tools are asked.
    for (const tip_case& c : {tip_cases[1], tip_cases[5]}) {
        SCOPED_TRACE(c.name);
        char text[80] = {};
        TTTOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        // The control finds a tool by its window and id together, so both have to match what the
        // toolbar registered.
        tool.hwnd = frame->toolbar();
        tool.uId = c.command;
        tool.lpszText = text;
        // For this message the first argument is the room in the buffer, counted in characters.
        SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
        EXPECT_STREQ(text, c.tip);
    }
}

}  // namespace
