// Pane layout on the real frame: the figures for a 1000-pixel window, the clamps, the
// splitter drag with its tracker, WM_KILLFOCUS during a drag, the bars giving their room
// back, the background of the bar and the line, and the bar's cursor.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/shell/frame_fixture.h"

namespace {

// Drives the splitter by sending mouse messages straight to the frame, then reads back where the
// child windows really are. The expected figures rest on a bar 3 pixels wide and at least 40
// pixels for each pane, so in a client area of width w the bar's left edge stays between 40 and w
// - 43. After a layout, the panes, the splitter and the saved width must agree, which
// expect_bar_at checks in one go. During a drag they may differ, and those tests look at the
// values one by one.
class frame_layout : public frame_fixture {
protected:
    int height_of(HWND window) const {
        RECT r{};
        GetWindowRect(window, &r);
        return r.bottom - r.top;
    }
    LONG tree_right() const { return client_rect_of(frame->navigation_tree()).right; }
    LONG list_left() const { return client_rect_of(frame->item_list()).left; }
    int middle_y() const { return client_rect().bottom / 2; }

    // The button flag tells which buttons are down after the event, so a release carries none.
    // MAKELPARAM keeps the low 16 bits of x: -300 travels as 0xFED4 and is -300 again only when
    // read as a signed value, which the far left clamp depends on.
    void mouse(UINT id, int x) const { send(id, id == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, middle_y())); }
    void drag(int from_x, int to_x) const {
        mouse(WM_LBUTTONDOWN, from_x);
        mouse(WM_MOUSEMOVE, to_x);
        mouse(WM_LBUTTONUP, to_x);
    }

    // Right edges are exclusive. With the bar at 200 the tree ends before column 200, the bar
    // covers 200 to 202 and the list starts at 203.
    void expect_bar_at(int x) const {
        EXPECT_EQ(tree_right(), x);
        EXPECT_EQ(list_left(), x + 3);
        EXPECT_EQ(settings->left_width, x);
        EXPECT_EQ(frame->splitter().position(), x);
    }
};

TEST_F(frame_layout, panes_strips_and_bar_of_a_1000_pixel_window) {
    open_frame(1000, 700);
    const int top = height_of(frame->toolbar());
    const int bottom = 700 - height_of(frame->status_bar());
    const int strip = frame->title_strip_height();
    // With a bar of no height the figures below could match without showing that the panes make
    // room for it.
    ASSERT_GT(top, 0);
    ASSERT_LT(bottom, 700);
    // The extra 1 in the tops of the tree and the list leaves a single row under the title strips,
    // where the frame paints its line.
    struct placed {
        const char* description;
        HWND window;
        RECT expected;
    } cases[] = {
        {"tree title strip", frame->tree_title(), {0, top, 200, top + strip}},
        {"navigation tree", frame->navigation_tree(), {0, top + strip + 1, 200, bottom}},
        {"list title strip", frame->list_title(), {203, top, 1000, top + strip}},
        {"item list", frame->item_list(), {203, top + strip + 1, 1000, bottom}},
    };
    for (const placed& p : cases) {
        SCOPED_TRACE(p.description);
        const RECT r = client_rect_of(p.window);
        EXPECT_EQ(r.left, p.expected.left);
        EXPECT_EQ(r.top, p.expected.top);
        EXPECT_EQ(r.right, p.expected.right);
        EXPECT_EQ(r.bottom, p.expected.bottom);
    }
    const RECT bar = frame->splitter().bar();
    EXPECT_EQ(bar.left, 200);
    EXPECT_EQ(bar.right, 203);
    EXPECT_EQ(bar.top, top);
    EXPECT_EQ(bar.bottom, bottom);
    EXPECT_EQ(settings->left_width, 200);
}

TEST_F(frame_layout, saved_left_width_5_becomes_40_and_40_is_written_back) {
    // The value has to be in the registry before open_frame, which creates the settings.
    key.set_dword("left_view", "left_width", 5);
    open_frame(1000, 700);
    expect_bar_at(40);
    // The registry is read after both the frame and the settings are gone, so whatever they write
    // at their end is in place.
    close_frame();
    EXPECT_EQ(key.dword("left_view", "left_width"), 40u);
}

TEST_F(frame_layout, narrowing_the_window_pulls_the_bar_along_and_widening_leaves_it) {
    open_frame(1000, 700);
    drag(200, 600);
    // The limit is the client width less 3 for the bar and 40 for the list. At 800 it is 757, so
    // 600 stays; at 500 it is 457 and at 300 it is 257. Back at 1000 the bar remains at 257,
    // because the pulled position has replaced the one from the drag. The steps build on each
    // other and need this order.
    struct step {
        int client_width;
        int bar_x;
    } steps[] = {{800, 600}, {500, 457}, {300, 257}, {1000, 257}};
    for (const step& s : steps) {
        SCOPED_TRACE(s.client_width);
        resize_client(s.client_width, 700);
        expect_bar_at(s.bar_x);
    }
}

TEST_F(frame_layout, drag_moves_only_the_tracker_until_the_button_comes_up) {
    open_frame(1000, 700);
    mouse(WM_LBUTTONDOWN, 201);
    EXPECT_TRUE(frame->splitter().dragging());
    EXPECT_EQ(GetCapture(), frame->handle());
    mouse(WM_MOUSEMOVE, 301);
    mouse(WM_MOUSEMOVE, 401);
    EXPECT_EQ(tree_right(), 200) << "the panes stay while the bar is dragged";
    EXPECT_EQ(settings->left_width, 200);
    mouse(WM_LBUTTONUP, 401);
    EXPECT_FALSE(frame->splitter().dragging());
    EXPECT_NE(GetCapture(), frame->handle());
    // The press at 201 was one pixel inside the bar, and that offset is kept: a release at 401
    // puts the left edge at 400.
    expect_bar_at(400);
}

TEST_F(frame_layout, drag_ends_are_clamped) {
    open_frame(1000, 700);
    struct step {
        const char* description;
        int to_x;
        int bar_x;
    } steps[] = {
        {"far right leaves the list 40 pixels", 5000, 957},
        {"far left leaves the tree 40 pixels", -300, 40},
        {"back into the middle", 500, 500},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.description);
        // Each drag starts from the bar's present left edge, so the press hits it wherever the
        // last step left it and the grab offset is 0. The right limit is 1000 - 3 - 40 = 957.
        drag(frame->splitter().position(), s.to_x);
        expect_bar_at(s.bar_x);
    }
}

TEST_F(frame_layout, press_outside_the_bar_starts_no_drag) {
    open_frame(1000, 700);
    // 199 and 203 are the columns just outside the bar, which covers 200 to 202. The messages go
    // to the frame and not to the pane under the point, so the frame's own hit test has to turn
    // them down.
    for (int x : {199, 203, 600}) {
        SCOPED_TRACE(x);
        drag(x, x + 100);
        EXPECT_FALSE(frame->splitter().dragging());
        expect_bar_at(200);
    }
}

TEST_F(frame_layout, focus_lost_during_a_drag_records_the_position_for_the_next_layout) {
    open_frame(1000, 700);
    mouse(WM_LBUTTONDOWN, 200);
    mouse(WM_MOUSEMOVE, 300);
    send(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(frame->splitter().dragging());
    EXPECT_NE(GetCapture(), frame->handle());
    EXPECT_EQ(frame->splitter().position(), 300);
    EXPECT_EQ(tree_right(), 200) << "no layout until the next one";
    mouse(WM_LBUTTONUP, 300);
    EXPECT_EQ(tree_right(), 200) << "the drag is over; the button coming up changes nothing";
    // Only the height changes. That is enough to bring a new layout, while the unchanged width
    // keeps the clamp from moving the bar away from 300.
    resize_client(1000, 650);
    expect_bar_at(300);
}

TEST_F(frame_layout, hidden_bars_give_their_height_to_the_panes) {
    open_frame(1000, 700);
    // The heights are taken while both bars still show, as the steps need them after the bars are
    // hidden.
    const int strip = frame->title_strip_height();
    const int tool_bar = height_of(frame->toolbar());
    const int status_bar = height_of(frame->status_bar());
    // Each command toggles one bar and the steps add up, so every row describes the state left by
    // all the rows before it.
    struct step {
        const char* description;
        WORD command;
        int top;
        int bottom;
    } steps[] = {
        {"toolbar hidden", ID_VIEW_TOOLBAR, 0, 700 - status_bar},
        {"status bar hidden too", ID_VIEW_STATUS_BAR, 0, 700},
        {"toolbar back", ID_VIEW_TOOLBAR, tool_bar, 700},
        {"status bar back", ID_VIEW_STATUS_BAR, tool_bar, 700 - status_bar},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.description);
        command(s.command);
        for (HWND strip_window : {frame->tree_title(), frame->list_title()}) {
            const RECT r = client_rect_of(strip_window);
            EXPECT_EQ(r.top, s.top);
            EXPECT_EQ(r.bottom - r.top, strip);
        }
        for (HWND pane : {frame->navigation_tree(), frame->item_list()}) {
            const RECT r = client_rect_of(pane);
            EXPECT_EQ(r.top, s.top + strip + 1);
            EXPECT_EQ(r.bottom, s.bottom);
        }
    }
}

TEST_F(frame_layout, background_erase_paints_the_bar_and_the_line_only) {
    open_frame(1000, 700);
    const int line_y = height_of(frame->toolbar()) + frame->title_strip_height();
    HDC screen = GetDC(nullptr);
    // The frame paints into a memory bitmap filled with white, so a pixel it leaves alone stays
    // white and the result does not depend on what is on the screen.
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 1000, 700);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, canvas);
    const RECT all{0, 0, 1000, 700};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    EXPECT_EQ(send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 0) << "reported as not erased";
    // The bitmap has the screen's colour depth and may not hold a colour exactly. Both references
    // are therefore rounded as the device rounds them before they are compared with GetPixel.
    const COLORREF face = GetNearestColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF white = GetNearestColor(dc, RGB(255, 255, 255));
    ASSERT_NE(face, white);
    // The points sit on both sides of each edge: columns 199 and 203 next to the bar, and the rows
    // directly above and below the line.
    struct pixel {
        const char* description;
        int x, y;
        COLORREF colour;
    } pixels[] = {
        {"bar", 201, 400, face},
        {"bar's last column", 202, 400, face},
        {"line", 500, line_y, face},
        {"line at the left edge", 0, line_y, face},
        {"below the line", 500, line_y + 1, white},
        {"above the line", 500, line_y - 1, white},
        {"left of the bar", 199, 400, white},
        {"right of the bar", 203, 400, white},
    };
    for (const pixel& p : pixels) {
        SCOPED_TRACE(p.description);
        EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour);
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, previous);
    DeleteObject(canvas);
    DeleteDC(dc);
}

TEST_F(frame_layout, bar_cursor_shows_over_the_bar_only) {
    open_frame(1000, 700);
    HCURSOR bar_cursor = frame->splitter().cursor();
    ASSERT_NE(bar_cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(bar_cursor, &info));
    EXPECT_EQ(info.xHotspot, 15u);
    EXPECT_EQ(info.yHotspot, 12u);
    // GetIconInfo hands out copies of the bitmaps that the caller must delete. A monochrome cursor
    // has no colour bitmap.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);

    struct spot {
        const char* description;
        int x;
        bool bar;
    } spots[] = {{"on the bar", 201, true}, {"over the list", 600, false}, {"on the bar again", 200, true}};
    for (const spot& s : spots) {
        SCOPED_TRACE(s.description);
        POINT at{s.x, middle_y()};
        ClientToScreen(frame->handle(), &at);
        // WM_SETCURSOR carries no coordinates, so the real pointer is moved to the spot for the
        // frame to find.
        SetCursorPos(at.x, at.y);
        // Clearing the cursor keeps the one from the spot before from passing as the answer to
        // this message.
        SetCursor(nullptr);
        send(WM_SETCURSOR, reinterpret_cast<WPARAM>(frame->handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor() == bar_cursor, s.bar);
    }
}

}  // namespace
