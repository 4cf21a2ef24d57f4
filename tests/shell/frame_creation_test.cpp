// What the creation handler builds: the child windows, their numbers and styles, the
// toolbar with the folder box, the status bar parts, the title strips and the start message.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/shell/frame_fixture.h"

namespace {

using frame_creation = frame_fixture;

struct child_case {
    const char* description;
    // A function rather than a handle, because the table is built before any frame exists. Lambdas
    // without captures convert to this pointer type.
    HWND (*find)(const main_frame&);
    int control_id;
    const char* class_name;
    // The bits that must be present, in this field and the next. A control may carry further bits
    // without failing the test.
    DWORD style;
    DWORD ex_style;
};

// The two title strips have control number 0 and are reached through the frame's accessors, not
// through a number.
const child_case child_cases[] = {
    {"toolbar", [](const main_frame& f) { return f.toolbar(); }, IDC_TOOLBAR, TOOLBARCLASSNAMEA,
     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TBSTYLE_TOOLTIPS, 0},
    {"status bar", [](const main_frame& f) { return f.status_bar(); }, IDC_STATUS_BAR, STATUSCLASSNAMEA,
     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP, 0},
    {"item list", [](const main_frame& f) { return f.item_list(); }, IDC_ITEM_LIST, WC_LISTVIEWA,
     WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE},
    {"navigation tree", [](const main_frame& f) { return f.navigation_tree(); }, IDC_NAVIGATION_TREE, WC_TREEVIEWA,
     WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, WS_EX_CLIENTEDGE},
    // The combo box hands its scroll bar on to its drop-down list (checked below).
    {"folder box", [](const main_frame& f) { return f.folder_box(); }, IDC_FOLDER_BOX, WC_COMBOBOXA,
     WS_CHILD | WS_VISIBLE | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST, 0},
    {"tree title strip", [](const main_frame& f) { return f.tree_title(); }, 0, WC_STATICA,
     WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTERIMAGE | SS_NOPREFIX | SS_LEFTNOWORDWRAP, WS_EX_STATICEDGE},
    {"list title strip", [](const main_frame& f) { return f.list_title(); }, 0, WC_STATICA,
     WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTERIMAGE | SS_NOPREFIX | SS_LEFTNOWORDWRAP, WS_EX_STATICEDGE},
};

TEST_F(frame_creation, child_windows_have_their_numbers_classes_and_styles) {
    open_frame();
    for (const child_case& c : child_cases) {
        SCOPED_TRACE(c.description);
        HWND child = c.find(*frame);
        ASSERT_NE(child, nullptr);
        char class_name[64] = {};
        GetClassNameA(child, class_name, sizeof class_name);
        // Compared without regard to case, as window class names are in Windows.
        EXPECT_STRCASEEQ(class_name, c.class_name);
        EXPECT_EQ(GetDlgCtrlID(child), c.control_id);
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
        // Masking first means a missing bit fails and an extra one does not; the list view, for
        // example, also carries its view mode in the style.
        EXPECT_EQ(style & c.style, c.style) << std::hex << style;
        const auto ex_style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_EXSTYLE));
        EXPECT_EQ(ex_style & c.ex_style, c.ex_style) << std::hex << ex_style;
    }
    // Its notifications therefore go to the toolbar first, and its position is measured in toolbar
    // coordinates.
    EXPECT_EQ(GetParent(frame->folder_box()), frame->toolbar()) << "the folder box lives inside the toolbar";
    // The list shows its scroll bar once it holds more lines than fit.
    for (int i = 0; i < 50; ++i) SendMessageA(frame->folder_box(), CB_ADDSTRING, 0, i);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    // The drop-down list is a window of its own and not a child found by number, so its handle is
    // taken from here.
    ASSERT_TRUE(GetComboBoxInfo(frame->folder_box(), &combo));
    EXPECT_TRUE(GetWindowLongPtrA(combo.hwndList, GWL_STYLE) & WS_VSCROLL);
    // Takes the 50 test items out again, so that the owner-drawn box is not left with made-up item
    // data.
    SendMessageA(frame->folder_box(), CB_RESETCONTENT, 0, 0);
    const DWORD list_extras = ListView_GetExtendedListViewStyle(frame->item_list());
    EXPECT_EQ(list_extras & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
}

TEST_F(frame_creation, frame_window_has_title_menu_and_style) {
    open_frame();
    EXPECT_EQ(shell_test::window_text(frame->handle()), "Fennrook");
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(frame->handle(), GWL_STYLE));
    const DWORD wanted = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // WS_OVERLAPPEDWINDOW is several bits in one constant, so a nonzero test would pass with just
    // some of them. Comparing with the whole value demands them all.
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_TRUE(GetWindowLongPtrA(frame->handle(), GWL_EXSTYLE) & WS_EX_WINDOWEDGE);
    HMENU menu = GetMenu(frame->handle());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(frame->main_menu(), menu);
    char class_name[64] = {};
    GetClassNameA(frame->handle(), class_name, sizeof class_name);
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // The class is looked up by the name read from the window, so the test does not depend on what
    // the class is called.
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), class_name, &window_class));
    EXPECT_EQ(window_class.style, 0u);
    // A class background may be a system colour number plus 1 in place of a real brush.
    // COLOR_WINDOW is 5, so the field holds 6.
    EXPECT_EQ(window_class.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_NE(window_class.hIcon, nullptr);
    EXPECT_NE(window_class.hIconSm, nullptr);
}

struct toolbar_item {
    int command;
    bool separator;
    // One field serves both kinds of item, and the separator flag decides how it is read.
    int image_or_width;  // image index of a button; width of the separator (0: not checked)
};

TEST_F(frame_creation, toolbar_holds_the_folder_box_separators_then_the_buttons) {
    open_frame();
    // The folder box occupies 25 separators that all carry its number, items 0 to 24. With the 11
    // entries below the bar holds 36 items, and the first real button, Up One Level, is item 26.
    std::vector<toolbar_item> expected(25, toolbar_item{IDC_FOLDER_BOX, true, 0});
    const toolbar_item rest[] = {
        {0, true, 4},
        {ID_UP_ONE_LEVEL, false, 0},
        {0, true, 8},
        {ID_PROPERTIES, false, 1},
        {0, true, 8},
        {ID_VIEW_LARGE_ICONS, false, 2},
        {ID_VIEW_SMALL_ICONS, false, 3},
        {ID_VIEW_LIST, false, 4},
        {ID_VIEW_DETAILS, false, 5},
        {0, true, 8},
        {ID_APP_ABOUT, false, 6},
    };
    expected.insert(expected.end(), std::begin(rest), std::end(rest));

    HWND bar = frame->toolbar();
    // Must hold before the loop, which reads the bar by the indexes of the expected list.
    ASSERT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), static_cast<LRESULT>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("toolbar item " + std::to_string(i));
        TBBUTTON b{};
        ASSERT_TRUE(SendMessageA(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)));
        EXPECT_EQ(b.idCommand, expected[i].command);
        EXPECT_EQ((b.fsStyle & BTNS_SEP) != 0, expected[i].separator);
        if (!expected[i].separator) {
            EXPECT_EQ(b.iBitmap, expected[i].image_or_width);
            EXPECT_TRUE(b.fsState & TBSTATE_ENABLED);
            // The view buttons are plain push buttons. A click does not check them by itself;
            // their checked state has to be set from outside.
            EXPECT_EQ(b.fsStyle & (BTNS_CHECK | BTNS_GROUP | BTNS_DROPDOWN), 0);
        } else if (expected[i].image_or_width) {
            RECT r{};
            // The width is taken from the laid-out rectangle, so it is the space the separator
            // really fills. The 25 folder box separators have 0 here and skip this.
            SendMessageA(bar, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
            EXPECT_EQ(r.right - r.left, expected[i].image_or_width);
        }
    }
    const LRESULT button_size = SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0);
    // The low word is the width and the high word the height, so a button is 23 by 22 pixels
    // around a 16 by 15 image.
    EXPECT_EQ(LOWORD(button_size), 23);
    EXPECT_EQ(HIWORD(button_size), 22);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageA(bar, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(images, nullptr);
    // Matches the image indexes 0 to 6 used in the expected list.
    EXPECT_EQ(ImageList_GetImageCount(images), 7);
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 15);
}

TEST_F(frame_creation, folder_box_spans_its_separators_with_room_to_drop_down) {
    open_frame();
    HWND bar = frame->toolbar();
    RECT first{}, last{};
    SendMessageA(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // Item 24 is the last of the 25 separators under the folder box. If their number changes, this
    // index has to change with it.
    SendMessageA(bar, TB_GETITEMRECT, 24, reinterpret_cast<LPARAM>(&last));
    RECT box{};
    GetWindowRect(frame->folder_box(), &box);
    // The rectangle is passed as two points, which moves it from screen to toolbar coordinates so
    // that it can be compared with the item rectangles.
    MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, first.left);
    EXPECT_EQ(box.top, first.top);
    // The box ends halfway across the last separator, which leaves a gap before the next item. For
    // a separator from 200 to 208 the right edge would be 204.
    EXPECT_EQ(box.right, (last.left + last.right) / 2);
    // Windows and Wine count the selection field and the drop height differently, so
    // compare with boxes of the same kind made by the test: the folder box must read
    // like one made 180 pixels taller than the toolbar's first item with a 16-pixel
    // field, and unlike one made otherwise.
    struct readings {
        LRESULT field;
        LONG dropped;
        bool operator==(const readings&) const = default;
    };
    auto read = [](HWND box) {
        RECT dropped{};
        SendMessageA(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        // Item -1 asks for the height of the selection field and not of a list line. The dropped
        // rectangle is in screen coordinates, so just its height is comparable between boxes.
        return readings{SendMessageA(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), dropped.bottom - dropped.top};
    };
    // Makes a hidden box inside the same toolbar, gives it the status bar's font and the wanted
    // field height, reads it and destroys it again. The folder box's own font is checked against
    // the same one at the end.
    auto reference_box = [&](int made_height, int field_height) {
        HWND box =
            CreateWindowExA(0, WC_COMBOBOXA, nullptr, WS_CHILD | WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST, 0,
                            0, 100, made_height, bar, nullptr, GetModuleHandleA(nullptr), nullptr);
        SendMessageA(box, WM_SETFONT, SendMessageA(frame->status_bar(), WM_GETFONT, 0, 0), FALSE);
        SendMessageA(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field_height);
        const readings r = read(box);
        DestroyWindow(box);
        return r;
    };
    // With a first item from 2 to 24, for example, the box is made 24 + 180 - 2 = 202 pixels high.
    const int made_height = first.bottom + 180 - first.top;
    const readings folder_box = read(frame->folder_box());
    EXPECT_EQ(folder_box.field, reference_box(made_height, 16).field);
    EXPECT_EQ(folder_box.dropped, reference_box(made_height, 16).dropped);
    // The two unequal checks show that the readings react to the sizes. If they came out the same
    // for any box, the equal checks above would prove nothing.
    EXPECT_NE(folder_box.field, reference_box(made_height, 30).field);
    EXPECT_NE(folder_box.dropped, reference_box(made_height + 40, 16).dropped);
    EXPECT_EQ(SendMessageA(frame->folder_box(), WM_GETFONT, 0, 0), SendMessageA(frame->status_bar(), WM_GETFONT, 0, 0));
}

TEST_F(frame_creation, status_bar_has_two_parts_ending_at_145_and_the_edge) {
    open_frame();
    int ends[4] = {};
    // The return value is the number of parts. The array has room for four, so the two ends read
    // below fit.
    ASSERT_EQ(SendMessageA(frame->status_bar(), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(ends)), 2);
    EXPECT_EQ(ends[0], 145);
    // An end of -1 means that the part reaches to the right edge of the bar, whatever its width.
    EXPECT_EQ(ends[1], -1);
}

TEST_F(frame_creation, title_strips_carry_their_texts_and_the_measured_height) {
    open_frame();
    // The leading space belongs to the text and keeps it off the edge of the strip.
    EXPECT_EQ(shell_test::window_text(frame->tree_title()), " All Folders");
    EXPECT_EQ(shell_test::window_text(frame->list_title()), "");
    EXPECT_EQ(SendMessageA(frame->tree_title(), WM_GETFONT, 0, 0),
              SendMessageA(frame->navigation_tree(), WM_GETFONT, 0, 0));
    EXPECT_EQ(SendMessageA(frame->list_title(), WM_GETFONT, 0, 0), SendMessageA(frame->item_list(), WM_GETFONT, 0, 0));

    // No font is selected here, so the metrics are those of the font the window's DC comes with,
    // not of the font set by WM_SETFONT.
    HDC dc = GetDC(frame->tree_title());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(frame->tree_title(), dc);
    // tmHeight already contains the descent, so it is counted twice and gives the strip some air.
    // A font of height 16 with descent 4 and no external leading gives 20.
    const int height = metrics.tmHeight + metrics.tmDescent + metrics.tmExternalLeading;
    EXPECT_EQ(frame->title_strip_height(), height);
    const RECT strip = client_rect_of(frame->tree_title());
    // The client area is measured, because the strip's static edge lies outside it.
    EXPECT_EQ(strip.bottom - strip.top, height);
}

TEST_F(frame_creation, image_lists_are_cut_from_their_bitmaps) {
    open_frame();
    struct image_list_case {
        const char* description;
        HIMAGELIST list;
        // What the control itself reports. It must be the very list the frame holds, not just one
        // of the same size.
        HIMAGELIST attached;
        int count;
        int size;
    } cases[] = {
        {"tree", frame->tree_images(), TreeView_GetImageList(frame->navigation_tree(), TVSIL_NORMAL), 6, 16},
        {"small list", frame->small_list_images(), ListView_GetImageList(frame->item_list(), LVSIL_SMALL), 9, 16},
        {"large list", frame->large_list_images(), ListView_GetImageList(frame->item_list(), LVSIL_NORMAL), 9, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_NE(c.list, nullptr);
        EXPECT_EQ(c.attached, c.list);
        // The count follows from cutting the bitmap into pieces of the image width, so a wrong
        // width would show up here.
        EXPECT_EQ(ImageList_GetImageCount(c.list), c.count);
        int width = 0, height = 0;
        ImageList_GetIconSize(c.list, &width, &height);
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
    }
}

TEST_F(frame_creation, start_message_is_handled_once_the_loop_runs) {
    // The frame is put together by hand so that the test can look between creation and the first
    // run of the loop. The settings come first because the frame is built on them.
    settings = std::make_unique<app_settings>(key.path());
    frame = std::make_unique<main_frame>(*settings, views);
    ASSERT_TRUE(frame->create());
    // The views already have their windows at this point, before the start message is handled.
    EXPECT_EQ(views.attached, frame->handle());
    EXPECT_EQ(views.attached_list, frame->item_list());
    EXPECT_EQ(views.start_scans, 0) << "posted during creation, not handled there";
    run_until_idle();
    EXPECT_EQ(views.start_scans, 1);
    run_until_idle();
    // A second idle run shows that the start message is not posted again.
    EXPECT_EQ(views.start_scans, 1);
}

TEST_F(frame_creation, focus_starts_in_the_navigation_tree) {
    // This test asks for a shown frame, because the keyboard focus is what it is about.
    open_frame(1000, 700, visibility::shown);
    EXPECT_EQ(frame->focused_pane(), frame->navigation_tree());
}

TEST_F(frame_creation, tear_down_deletes_the_disks_first_and_posts_quit_code_1) {
    open_frame();
    // Read before the tear-down, since the list window is gone afterwards.
    const LONG_PTR list_procedure_while_subclassed = GetWindowLongPtrA(frame->item_list(), GWLP_WNDPROC);
    frame->destroy();
    EXPECT_EQ(views.disk_deletions, 1);
    // The views noted the list's procedure at the moment of deletion. Had the panes been restored
    // first, the noted value would differ from the one read above.
    EXPECT_EQ(views.list_procedure_at_deletion, list_procedure_while_subclassed)
        << "the disks go before the panes get their procedures back";
    // The quit message is already waiting in the queue, so the loop ends at once with its code.
    EXPECT_EQ(loop.run(), 1);
}

}  // namespace
