// The program's resources against the vocabulary: strings, menus, accelerators, dialog
// templates, pictures, cursor, icon, the copy clip, the manifest and the version block.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kit/image_list.h"
#include "kit/module.h"
#include "kit/strings.h"
#include "kit/toolbar.h"
#include "resources/resource_ids.h"
#include "tests/kit/dialog_template.h"

namespace {

// The kit's loaders take no module argument, so the constructor initialises the kit's module
// before each test. A null name gives the handle of the running executable, so the resources under
// test are those linked into the test program.
class resources : public ::testing::Test {
protected:
    resources() { kit::app_module().init(GetModuleHandleA(nullptr)); }
    HINSTANCE instance() const { return GetModuleHandleA(nullptr); }
};

// The comparison is exact, with spelling, full stops and line breaks, so a change to a text in the
// resources needs the same change here. An id without a string must come back as an empty text.
TEST_F(resources, string_table_holds_each_text_as_written) {
    const std::pair<UINT, const char*> strings[] = {
        {128, "Fennrook"},
        {32772, "\nUp One Level"},
        {32777, "Displays the properties of the selected item\nProperties"},
        {32780, "Displays items by using large icons.\nLarge Icons"},
        {32781, "Displays items by using small icons.\nSmall Icons"},
        {32782, "Displays items in a list.\nList"},
        {32783, "Displays information about each item in the window.\nDetails"},
        {32788, "Arranges the icons automaticaly."},
        {32790, "Sorts items alphabetically by name."},
        {32792, "Sorts items by type."},
        {32793, "Sorts items by size, from smallest to largest."},
        {32794, "Sorts items by date, from oldest to most recent."},
        {32797, "Copy file(s) to another folder on your computer.\nCopy files(s)"},
        {57664, "Display program information, version number and copyright\nAbout"},
        {57665, "Quit the application\nExit"},
        {59393, "Show or hide the toolbar\nToggle ToolBar"},
        {59394, "Show or hide the status bar\nToggle StatusBar"},
        {61184, "Change the window size"},
        {61185, "Change the window position"},
        {61186, "Reduce the window to an icon"},
        {61187, "Enlarge the window to full size"},
        {61190, "Close the active window"},
        {61202, "Restore the window to normal size"},
        {61203, "Activate Task List"},
        {61204, "Go to a diffrent folder\nGo to a diffrent folder"},
        {57345, ""},  // the status bar's idle text: there is no such string
        {32789, ""},
    };
    for (const auto& [id, text] : strings) {
        SCOPED_TRACE(id);
        EXPECT_EQ(kit::load_string(id), text);
    }
}

// The first newline divides the text and later ones stay in the tip: "a\nb\nc" gives "a" and
// "b\nc". Without a newline the whole text is help and the tip is empty.
TEST(kit_strings, help_and_tip_halves) {
    struct split_case {
        const char* text;
        const char* help;
        const char* tip;
    } cases[] = {
        {"help\ntip", "help", "tip"}, {"\ntip only", "", "tip only"}, {"help only", "help only", ""}, {"", "", ""},
        {"a\nb\nc", "a", "b\nc"},     {"trailing\n", "trailing", ""},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kit::help_part<char>(c.text), c.help);
        EXPECT_EQ(kit::tip_part<char>(c.text), c.tip);
    }
}

// One shape serves both the expected tables and what read_item finds in a loaded menu, so
// expect_same can walk the two trees side by side.
struct menu_item {
    std::string text;  // empty for a separator
    // Zero for separators and pop-ups.
    UINT id;
    std::vector<menu_item> items;  // a pop-up's own items
};

// Items are looked up by position, since separators and pop-ups have no command number to find
// them by. A pop-up's items are read by the same function, to whatever depth the menu has.
menu_item read_item(HMENU menu, int position) {
    char text[128] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    // The limit counts characters including the terminator. With char that equals the size in
    // bytes, so texts of up to 127 characters arrive whole.
    info.cch = sizeof text;
    GetMenuItemInfoA(menu, position, TRUE, &info);
    // The text of a separator and the number of a pop-up are replaced by "" and 0, so the tables
    // need not state what Windows reports for them.
    menu_item item{info.fType & MFT_SEPARATOR ? "" : text, info.hSubMenu ? 0 : info.wID, {}};
    if (info.hSubMenu) {
        for (int i = 0; i < GetMenuItemCount(info.hSubMenu); ++i) item.items.push_back(read_item(info.hSubMenu, i));
    }
    return item;
}

// The trace grows with the depth: "&File / 1" is the second item under File. A failed ASSERT
// leaves only this call, so differing counts never lead to an index beyond actual.items, and the
// caller still compares the remaining siblings.
void expect_same(const menu_item& actual, const menu_item& expected, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.id, expected.id);
    ASSERT_EQ(actual.items.size(), expected.items.size());
    for (std::size_t i = 0; i < expected.items.size(); ++i)
        expect_same(actual.items[i], expected.items[i], where + " / " + std::to_string(i));
}

const menu_item separator{"", 0, {}};

// Position counts as well as content. The two arrange menus share most of their items, but one has
// Size before Type and a Date item, the other Type before Size and no Date.
TEST_F(resources, menus_hold_their_items_in_order) {
    struct menu_case {
        UINT id;
        std::vector<menu_item> popups;
    } menus[] = {
        {IDR_MAIN_FRAME,
         {{"&File", 0, {{"P&roperties", ID_PROPERTIES, {}}, separator, {"&Close", ID_APP_CLOSE, {}}}},
          {"&View",
           0,
           {{"&Toolbar", ID_VIEW_TOOLBAR, {}},
            {"&Status Bar", ID_VIEW_STATUS_BAR, {}},
            separator,
            {"&Large Icons", ID_VIEW_LARGE_ICONS, {}},
            {"Small Icons", ID_VIEW_SMALL_ICONS, {}},
            {"List", ID_VIEW_LIST, {}},
            {"Details", ID_VIEW_DETAILS, {}},
            separator,
            {"Arrange &Icons", ID_ARRANGE_ICONS, {}}}},
          {"&Help", 0, {{"&About Fennrook...", ID_APP_ABOUT, {}}}}}},
        {IDR_LIST_CONTEXT_MENU,
         {{"List",
           0,
           {{"P&roperties", ID_PROPERTIES, {}},
            separator,
            {"Arrange &Icons", ID_ARRANGE_ICONS, {}},
            {"&Copy to ...", ID_COPY_TO, {}}}}}},
        {IDR_TREE_CONTEXT_MENU,
         {{"Tree", 0, {{"P&roperties", ID_PROPERTIES, {}}, separator, {"&Copy to ...", ID_COPY_TO, {}}}}}},
        {IDR_ARRANGE_FILES_MENU,
         {{"Arrange",
           0,
           {{"by &Name", ID_ARRANGE_BY_NAME, {}},
            {"by &Size", ID_ARRANGE_BY_SIZE, {}},
            {"by &Type", ID_ARRANGE_BY_TYPE, {}},
            {"by &Date", ID_ARRANGE_BY_DATE, {}},
            separator,
            {"&Auto Arrange", ID_AUTO_ARRANGE, {}}}}}},
        {IDR_ARRANGE_PARTITIONS_MENU,
         {{"Arrange",
           0,
           {{"by &Name", ID_ARRANGE_BY_NAME, {}},
            {"by &Type", ID_ARRANGE_BY_TYPE, {}},
            {"by &Size", ID_ARRANGE_BY_SIZE, {}},
            separator,
            {"&Auto Arrange", ID_AUTO_ARRANGE, {}}}}}},
    };
    for (const menu_case& m : menus) {
        SCOPED_TRACE("menu " + std::to_string(m.id));
        kit::menu_handle menu(LoadMenuA(instance(), MAKEINTRESOURCEA(m.id)));
        ASSERT_TRUE(menu);
        // Checked before the loop so that each position read below exists in the loaded menu.
        ASSERT_EQ(GetMenuItemCount(menu.get()), static_cast<int>(m.popups.size()));
        for (std::size_t i = 0; i < m.popups.size(); ++i)
            expect_same(read_item(menu.get(), static_cast<int>(i)), m.popups[i], m.popups[i].text);
    }
}

// The entries are compared as a set because their order in the resource does not matter. A set
// would hide a repeated entry, so the number of entries is checked on its own.
TEST_F(resources, accelerator_table_has_the_fourteen_keys_and_nothing_else) {
    using key = std::tuple<BYTE, WORD, WORD>;  // modifiers without FNOINVERT, key, command
    const std::set<key> expected = {
        {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
        {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
        {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
        {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
        {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
        {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
        {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
        {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
        {FVIRTKEY, VK_F6, ID_NEXT_PANE},
        {FVIRTKEY | FSHIFT, VK_F6, ID_PREVIOUS_PANE},
    };
    HACCEL table = LoadAcceleratorsA(instance(), MAKEINTRESOURCEA(IDR_MAIN_FRAME));
    ASSERT_NE(table, nullptr);
    ACCEL entries[32] = {};
    // The call copies at most 32 entries and returns how many it copied. A buffer for just 14
    // would let a fifteenth entry go unnoticed.
    const int count = CopyAcceleratorTableA(table, entries, 32);
    // FNOINVERT does not affect which key press matches, so it is masked out before the entries
    // are compared.
    std::set<key> actual;
    for (int i = 0; i < count; ++i)
        actual.insert({static_cast<BYTE>(entries[i].fVirt & ~FNOINVERT), entries[i].key, entries[i].cmd});
    EXPECT_EQ(count, 14);
    EXPECT_EQ(actual, expected);
}

TEST_F(resources, toolbar_resource_lists_the_buttons_with_16_by_15_images) {
    const auto layout = kit::load_toolbar_resource(IDR_MAIN_FRAME);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->image_width, 16);
    EXPECT_EQ(layout->image_height, 15);
    // A zero is a separator and takes no image. The other seven items are buttons, which fits the
    // toolbar picture checked further down: 7 images of 16 pixels make its width of 112.
    const std::vector<WORD> items = {
        ID_UP_ONE_LEVEL, 0, ID_PROPERTIES, 0, ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST,
        ID_VIEW_DETAILS, 0, ID_APP_ABOUT};
    EXPECT_EQ(layout->items, items);
}

// The bytes are little-endian words: version 1, image width, image height, item count, then the
// items. In the first case 0x04, 0x80 is the item 0x8004. A count of 3 needs 8 + 3 * 2 = 14 bytes,
// so the 12 given are refused. The windres layout starts with the word 16 where the version should
// be, and is refused for that.
TEST(kit_toolbar, decoding_refuses_short_or_foreign_bytes) {
    struct decode_case {
        const char* description;
        std::vector<std::uint8_t> bytes;
        bool decodes;
        std::vector<WORD> items;
    } cases[] = {
        {"two items", {1, 0, 16, 0, 15, 0, 2, 0, 0x04, 0x80, 0, 0}, true, {0x8004, 0}},
        {"no items", {1, 0, 16, 0, 15, 0, 0, 0}, true, {}},
        {"count beyond the bytes", {1, 0, 16, 0, 15, 0, 3, 0, 0x04, 0x80, 0, 0}, false, {}},
        {"header cut short", {1, 0, 16, 0, 15}, false, {}},
        {"empty", {}, false, {}},
        {"version 2", {2, 0, 16, 0, 15, 0, 0, 0}, false, {}},
        {"the layout windres writes for TOOLBAR", {16, 0, 0, 0, 15, 0, 0, 0, 1, 0, 0, 0, 4, 0x80, 0, 0}, false, {}},
    };
    for (const decode_case& c : cases) {
        SCOPED_TRACE(c.description);
        const auto layout = kit::decode_toolbar_resource(c.bytes);
        // A wrong verdict ends the test here. The items are compared only where decoding
        // succeeded, since a refused layout has none.
        ASSERT_EQ(layout.has_value(), c.decodes);
        if (layout) {
            EXPECT_EQ(layout->items, c.items);
        }
    }
}

// One expected control. Position and size are in dialog units, as the template stores them, so
// they do not depend on the screen or the font's pixel size.
struct control_layout {
    // -1 marks a static control that no code looks up by number; several controls of one dialog
    // may share it.
    int id;
    const char* class_name;
    // Null means that the text is not compared, while "" means that it must be empty.
    const char* text;
    int x, y, width, height;
    DWORD style;  // bits that must be set
};

// One expected dialog. The controls stand in template order, because the test compares them index
// by index.
struct dialog_layout {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    UINT id;
    const char* caption;
    int width, height;
    const char* typeface;
    // Bits that must be set; others in the template are ignored.
    DWORD style;
    std::vector<control_layout> controls;
};

// GoogleTest finds this function through the namespace of its argument. Without it a failing
// parameter would be printed as the raw bytes of the struct.
void PrintTo(const dialog_layout& d, std::ostream* os) { *os << d.name; }

constexpr DWORD read_only_edit = ES_READONLY | ES_AUTOHSCROLL;

// This must stay above partition_page_layout's use in dialog_layouts: objects of one source file
// are initialised from top to bottom, and the partition page copies its controls from here.
const dialog_layout file_page{"file_page",
                              IDD_FILE_PAGE,
                              "General",
                              227,
                              183,
                              "MS Shell Dlg",
                              WS_CHILD | WS_CAPTION,
                              {{13057, "Static", "", 7, 7, 20, 20, SS_ICON},
                               {1000, "Edit", "", 35, 14, 181, 12, read_only_edit},
                               {13095, "Static", "", 7, 32, 213, 1, SS_ETCHEDHORZ},
                               {13080, "Static", "Type:", 7, 40, 40, 9, 0},
                               {1001, "Static", "", 48, 40, 172, 10, SS_NOPREFIX},
                               {13089, "Static", "Location:", 7, 53, 40, 9, 0},
                               {13065, "Edit", "", 47, 53, 172, 12, read_only_edit},
                               {13081, "Static", "Size:", 7, 66, 28, 9, 0},
                               {13064, "Static", "", 48, 66, 172, 10, 0},
                               {13096, "Static", "", 7, 80, 213, 1, SS_ETCHEDHORZ},
                               {13092, "Static", "Created:", 7, 87, 31, 8, 0},
                               {13072, "Edit", "", 47, 87, 152, 12, read_only_edit},
                               {13097, "Static", "", 7, 127, 213, 1, SS_ETCHEDHORZ},
                               {13093, "Static", "Modified:", 7, 100, 33, 8, 0},
                               {13073, "Edit", "", 47, 100, 152, 12, read_only_edit},
                               {13094, "Static", "Access:", 7, 113, 33, 8, 0},
                               {13074, "Edit", "", 47, 113, 152, 12, read_only_edit},
                               {-1, "Static", "Attributes:", 8, 136, 34, 9, 0},
                               {13075, "Edit", "", 47, 136, 152, 12, read_only_edit},
                               {-1, "Static", "Inode no:", 7, 151, 40, 9, 0},
                               {13076, "Edit", "", 47, 151, 152, 12, read_only_edit}}};

dialog_layout partition_page_layout() {
    dialog_layout d{"partition_page",
                    IDD_PARTITION_PAGE,
                    "General",
                    227,
                    159,
                    "MS Shell Dlg",
                    WS_CHILD | WS_CAPTION,
                    {file_page.controls.begin(), file_page.controls.begin() + 10}};
    // The icon is one unit wider than on the file page; the other nine controls are identical.
    d.controls[0].width = 21;
    return d;
}

// A control number has a meaning only within its dialog: 1007 is an edit in copy_progress and the
// Yes button in overwrite_prompt.
const dialog_layout dialog_layouts[] = {
    {"about_box",
     IDD_ABOUT_BOX,
     "About Fennrook",
     246,
     133,
     "MS Sans Serif",
     DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
     {{1018, "Static", "", 7, 7, 232, 8, 0},
      {-1, "Static", nullptr, 7, 18, 178, 8, 0},
      {-1, "Static", "", 7, 32, 232, 1, SS_ETCHEDHORZ},
      {1021, "Static", "", 7, 36, 232, 52, 0},
      {-1, "Static", "", 8, 95, 231, 1, SS_ETCHEDHORZ},
      {-1, "Static", "Please, send your comments and/or bugs to", 7, 100, 140, 8, 0},
      {1015, "Static", nullptr, 150, 100, 73, 8, SS_NOTIFY},
      {-1, "Static", "or visit web page", 7, 109, 54, 8, 0},
      {1023, "Static", nullptr, 65, 109, 84, 8, SS_NOTIFY},
      {1, "Button", "OK", 189, 112, 50, 14, BS_DEFPUSHBUTTON}}},
    file_page,
    partition_page_layout(),
    {"copy_progress",
     IDD_COPY_PROGRESS,
     "Copying ...",
     292,
     106,
     "MS Sans Serif",
     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
     {{2, "Button", "Cancel", 235, 85, 50, 14, 0},
      {1004, "msctls_progress32", "", 7, 71, 278, 9, PBS_SMOOTH},
      {1006, "Edit", "", 7, 45, 278, 12, read_only_edit},
      {1007, "Edit", "", 7, 58, 278, 12, read_only_edit},
      {1013, "SysAnimate32", "", 7, 7, 278, 35, ACS_TRANSPARENT | ACS_AUTOPLAY}}},
    {"overwrite_prompt",
     IDD_OVERWRITE_PROMPT,
     "",
     298,
     66,
     "MS Sans Serif",
     DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND | WS_CAPTION | WS_SYSMENU,
     {{1007, "Button", "&Yes", 34, 45, 45, 14, 0},
      {1008, "Button", "Yes to All", 84, 45, 45, 14, 0},
      {1011, "Button", "&No", 141, 45, 45, 14, 0},
      {8, "Button", "No to All", 190, 45, 45, 14, 0},
      {3, "Button", "&Abort", 246, 45, 45, 14, 0},
      {1010, "Static", "", 7, 7, 20, 20, SS_ICON},
      {1009, "Static", "", 33, 7, 258, 35, 0}}},
};

// Joins the module set-up of resources with a table entry as the parameter, so each dialog gets
// tests of its own.
class resource_dialogs : public resources, public ::testing::WithParamInterface<dialog_layout> {};

// Reads the template as data, without creating a window, so wrong numbers show up exactly as they
// are stored.
TEST_P(resource_dialogs, template_matches_its_table) {
    const dialog_layout& d = GetParam();
    const auto t = shell_test::load_dialog_template(d.id);
    ASSERT_TRUE(t) << "no extended template " << d.id;
    EXPECT_EQ(t->caption, d.caption);
    EXPECT_EQ(t->width, d.width);
    EXPECT_EQ(t->height, d.height);
    EXPECT_EQ(t->point_size, 8);
    EXPECT_EQ(t->typeface, d.typeface);
    // Masking with the expected style leaves only the required bits. Extra bits pass, and an
    // expected style of 0 passes with whatever the template has.
    EXPECT_EQ(t->style & d.style, d.style);
    // This has to stop the test, because the loop indexes t->items with the positions of the
    // table.
    ASSERT_EQ(t->items.size(), d.controls.size());
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
        const control_layout& c = d.controls[i];
        const shell_test::dialog_item& item = t->items[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(c.id) + ")");
        EXPECT_EQ(item.id, c.id);
        // Windows ignores case in window class names, so the comparison does too.
        EXPECT_STRCASEEQ(item.class_name.c_str(), c.class_name);
        if (c.text) {
            EXPECT_EQ(item.text, c.text);
        }
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, c.y);
        EXPECT_EQ(item.width, c.width);
        EXPECT_EQ(item.height, c.height);
        EXPECT_EQ(item.style & c.style, c.style);
        // The edits of the copy dialog are exempt from this check; those on the two property pages
        // must have neither style.
        if (std::strcmp(c.class_name, "Edit") == 0 && d.id != IDD_COPY_PROGRESS) {
            EXPECT_EQ(item.style & (WS_BORDER | WS_TABSTOP), 0u) << "page edits have neither border nor tab stop";
        }
    }
}

// Creating the dialog shows what reading the template cannot: that Windows accepts it and finds
// the window class of each control. If a control cannot be created, CreateDialogParamA normally
// returns null.
TEST_P(resource_dialogs, template_makes_a_dialog_with_every_control) {
    const dialog_layout& d = GetParam();
    // Pages are child templates; give them a parent to live in.
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance(), nullptr);
    // Only the templates with WS_CHILD get the parent; the rest are created without an owner. The
    // lambda captures nothing, so it converts to a plain dialog procedure, and it claims only
    // WM_INITDIALOG.
    HWND dialog = CreateDialogParamA(
        instance(), MAKEINTRESOURCEA(d.id), (d.style & WS_CHILD) ? parent : nullptr,
        [](HWND, UINT id, WPARAM, LPARAM) -> INT_PTR { return id == WM_INITDIALOG; }, 0);
    ASSERT_NE(dialog, nullptr);
    for (const control_layout& c : d.controls) {
        // Controls numbered -1 cannot be told apart by GetDlgItem, so they are left to the
        // template test.
        if (c.id > 0) {
            SCOPED_TRACE(c.id);
            EXPECT_NE(GetDlgItem(dialog, c.id), nullptr);
        }
    }
    if (d.id == IDD_COPY_PROGRESS) {
        // A zero wparam makes the animation control look for the clip in the module it was created
        // with, so the clip has to be in the same module as the template.
        EXPECT_TRUE(SendMessageA(GetDlgItem(dialog, IDC_COPY_ANIMATION), ACM_OPENA, 0,
                                 reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_COPY_ANIMATION))))
            << "the animation opens the clip from the program's resources";
    }
    // The dialogs without WS_CHILD do not belong to the parent and would outlive it, so the dialog
    // is destroyed by its own call, before the parent.
    DestroyWindow(dialog);
    DestroyWindow(parent);
}

INSTANTIATE_TEST_SUITE_P(all, resource_dialogs, ::testing::ValuesIn(dialog_layouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Each width is a whole number of images: 112 / 16 = 7, 96 / 16 = 6, 144 / 16 = 9 and 288 / 32 =
// 9. The small and large list strips must hold the same number, 9, for an index to mean the same
// picture in both.
TEST_F(resources, pictures_are_strips_of_their_images_with_magenta_ground) {
    struct picture_case {
        const char* description;
        UINT id;
        int width, height, image_width;
        bool magenta_corners;
    } cases[] = {
        {"toolbar", IDR_MAIN_FRAME, 112, 15, 16, false},
        {"tree images", IDB_TREE_IMAGES, 96, 16, 16, true},
        {"small list images", IDB_LIST_SMALL_IMAGES, 144, 16, 16, true},
        {"large list images", IDB_LIST_LARGE_IMAGES, 288, 32, 32, true},
    };
    for (const picture_case& c : cases) {
        SCOPED_TRACE(c.description);
        // LR_CREATEDIBSECTION keeps the colours stored in the resource. A bitmap converted to the
        // display's format could round magenta to a neighbouring colour and fail the exact
        // comparison.
        kit::bitmap_handle bitmap(static_cast<HBITMAP>(
            LoadImageA(instance(), MAKEINTRESOURCEA(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        ASSERT_TRUE(bitmap);
        BITMAP info{};
        GetObjectA(bitmap.get(), sizeof info, &info);
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        if (!c.magenta_corners) continue;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap.get());
        // Visits the left edge of each image; for the tree strip that is x = 0, 16, 32, 48, 64 and
        // 80.
        for (int x = 0; x < c.width; x += c.image_width) {
            SCOPED_TRACE(x / c.image_width);
            EXPECT_EQ(GetPixel(dc, x, 0), kit::magenta) << "the top-left corner of every image is transparent";
        }
        // The bitmap must be out of the device context before its handle deletes it, because GDI
        // does not delete a bitmap that is still selected.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
}

TEST_F(resources, bar_cursor_and_program_icon) {
    kit::cursor_handle cursor(static_cast<HCURSOR>(
        LoadImageA(instance(), MAKEINTRESOURCEA(IDC_SPLITTER_CURSOR), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE)));
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor.get(), &info));
    // False marks a cursor; only then do the hotspot values come from the resource instead of
    // being the centre of an icon.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 15u);
    EXPECT_EQ(info.yHotspot, 12u);
    // GetIconInfo makes new bitmaps that belong to the caller. A monochrome cursor has no colour
    // bitmap, hence the test for null below.
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);

    // LoadImageA scales the nearest image if the wanted size is absent, so these sizes alone do
    // not prove that both images exist. The icon group is read below for that.
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        kit::icon_handle icon(
            static_cast<HICON>(LoadImageA(instance(), MAKEINTRESOURCEA(IDR_MAIN_FRAME), IMAGE_ICON, size, size, 0)));
        ASSERT_TRUE(icon);
        ICONINFO icon_info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &icon_info));
        BITMAP colour{};
        GetObjectA(icon_info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(icon_info.hbmMask);
        DeleteObject(icon_info.hbmColor);
    }
    // Both sizes are images of their own in the icon group, not one scaled.
    HRSRC group = FindResourceA(instance(), MAKEINTRESOURCEA(IDR_MAIN_FRAME), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const std::uint8_t*>(LockResource(LoadResource(instance(), group)));
    // The group starts with three words, the last of which is the number of images. Entries of 14
    // bytes follow from offset 6, each beginning with the width in one byte, so the second width
    // is at offset 20. The set merges images of equal size but different colour depth.
    const int count = directory[4] | directory[5] << 8;
    std::set<int> sizes;
    for (int i = 0; i < count; ++i) sizes.insert(directory[6 + 14 * i]);
    EXPECT_EQ(sizes, (std::set<int>{16, 32}));
}

// Reads a little-endian 32-bit number byte by byte, so p needs no alignment: the bytes 0x10, 0x01,
// 0, 0 give 272. The top byte is cast first because shifting a value of 128 or more by 24 would
// not fit in an int.
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

TEST_F(resources, copy_clip_is_272_by_60_with_26_rle8_frames_at_100_ms) {
    HRSRC found = FindResourceA(instance(), MAKEINTRESOURCEA(IDR_COPY_ANIMATION), "AVI");
    ASSERT_NE(found, nullptr);
    const auto* avi = static_cast<const std::uint8_t*>(LockResource(LoadResource(instance(), found)));
    const DWORD size = SizeofResource(instance(), found);
    // Rules out an empty or stub resource before the reads at fixed offsets below.
    ASSERT_GT(size, 200u);
    ASSERT_EQ(std::memcmp(avi, "RIFF", 4), 0);
    ASSERT_EQ(std::memcmp(avi + 8, "AVI ", 4), 0);
    // Looks for the tag byte by byte instead of walking the chunks, starting after the 12 bytes of
    // "RIFF", length and "AVI ". The result points past the tag and its four-byte length, at the
    // chunk's data. The loop condition keeps both inside the resource, and the first match wins.
    auto find = [&](const char* tag) -> const std::uint8_t* {
        for (DWORD i = 12; i + 8 <= size; ++i) {
            if (std::memcmp(avi + i, tag, 4) == 0) return avi + i + 8;
        }
        return nullptr;
    };
    const std::uint8_t* header = find("avih");
    ASSERT_NE(header, nullptr);
    // The offsets are those of the main AVI header. 100000 microseconds are the 100 ms of the
    // test's name, so the 26 frames run for 2.6 seconds.
    EXPECT_EQ(le32(header + 0), 100000u) << "microseconds per frame";
    EXPECT_EQ(le32(header + 16), 26u) << "frames";
    EXPECT_EQ(le32(header + 24), 1u) << "streams";
    EXPECT_EQ(le32(header + 32), 272u);
    EXPECT_EQ(le32(header + 36), 60u);
    const std::uint8_t* stream = find("strh");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::memcmp(stream, "vids", 4), 0);
    const std::uint8_t* format = find("strf");
    ASSERT_NE(format, nullptr);
    // For a video stream this chunk holds a BITMAPINFOHEADER: width at 4, height at 8, bits per
    // pixel at 14 and compression at 16. It has to agree with the size in the main header.
    EXPECT_EQ(le32(format + 4), 272u);
    EXPECT_EQ(le32(format + 8), 60u);
    EXPECT_EQ(format[14] | format[15] << 8, 8) << "bits per pixel";
    EXPECT_EQ(le32(format + 16), static_cast<std::uint32_t>(BI_RLE8));
    int frames = 0;
    // Each comparison adds 0 or 1, so the sum counts the places where the tag occurs.
    for (DWORD i = 12; i + 4 <= size; ++i) frames += std::memcmp(avi + i, "00dc", 4) == 0;
    EXPECT_EQ(frames, 26 * 2) << "each frame once in the stream and once in the index";
}

TEST_F(resources, manifest_asks_for_common_controls_6_utf8_and_no_elevation) {
    HRSRC found = FindResourceA(instance(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    // The resource is not zero-terminated, so its length is passed to the string explicitly.
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(instance(), found))),
                               SizeofResource(instance(), found));
    // The pieces are searched for as plain text, so quotes and spacing in the manifest must match
    // them. The last one leaves out the opening tag, whose attributes therefore do not matter.
    for (const char* needle : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                               "level=\"asInvoker\"", ">UTF-8</activeCodePage>"}) {
        SCOPED_TRACE(needle);
        EXPECT_NE(manifest.find(needle), std::string::npos);
    }
}

TEST_F(resources, version_block_names_the_program_and_build_35) {
    HRSRC found = FindResourceA(instance(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));  // RT_VERSION
    ASSERT_NE(found, nullptr);
    const auto* block = static_cast<const std::uint8_t*>(LockResource(LoadResource(instance(), found)));
    const DWORD size = SizeofResource(instance(), found);
    // VS_FIXEDFILEINFO follows its signature 0xFEEF04BD.
    const std::uint8_t* fixed = nullptr;
    // The structure is aligned to 32 bits within the block, so steps of four bytes cannot miss it.
    // It is 52 bytes long, and the condition keeps all of it inside the resource, which covers the
    // reads at offsets 8 and 12.
    for (DWORD i = 0; i + 52 <= size; i += 4) {
        if (le32(block + i) == 0xFEEF04BDu) {
            fixed = block + i;
            break;
        }
    }
    ASSERT_NE(fixed, nullptr);
    // Each of the two numbers holds two parts of the version, the first in its high word:
    // 0x00010000 is 1 and 0, and 35 is 0 and 35, together 1.0.0.35.
    EXPECT_EQ(le32(fixed + 8), 0x00010000u) << "file version 1.0";
    EXPECT_EQ(le32(fixed + 12), 35u) << "file version .0.35";
}

}  // namespace
