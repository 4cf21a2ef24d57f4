// The frame per-monitor aware: drawn for the DPI of its screen (Wine's LogPixels)
// from the start, and following a change of it (WM_DPICHANGED, as Windows sends it
// when the window moves to a screen of another scale): fonts, images, toolbar,
// status bar, columns and splitter. Classic and modern alike. Pictures go to
// <test tmp>/views_window/dpi_*.bmp.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/dpi.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/explorer_fixture.h"

namespace {

// An ext2 volume, which classic mode reads as well.
std::string bare_image() { return test_env::native_path(test_env::tmp_dir() + "/views/bare.img"); }

int icon_width(HIMAGELIST list) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(list, &width, &height);
    return width;
}

int font_height(HWND window) {
    LOGFONTW face{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof face, &face);
    return std::abs(face.lfHeight);
}

// What the frame sized itself, as the controls report it.
struct frame_sizes {
    int tree_icon = 0;
    int small_icon = 0;
    int large_icon = 0;
    int button_width = 0;
    int status_first_part = 0;
    int first_column = 0;
    int splitter = 0;
    int list_font = 0;
};

class frame_dpi : public explorer_fixture, public testing::WithParamInterface<program_mode> {
protected:
    frame_dpi() { mode = GetParam(); }

    frame_sizes sizes() const {
        frame_sizes s;
        s.tree_icon = icon_width(TreeView_GetImageList(tree(), TVSIL_NORMAL));
        s.small_icon = icon_width(ListView_GetImageList(frame->item_list(), LVSIL_SMALL));
        s.large_icon = icon_width(ListView_GetImageList(frame->item_list(), LVSIL_NORMAL));
        s.button_width = LOWORD(SendMessageW(frame->toolbar(), TB_GETBUTTONSIZE, 0, 0));
        int parts[2] = {};
        SendMessageW(frame->status_bar(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        s.status_first_part = parts[0];
        s.first_column = ListView_GetColumnWidth(frame->item_list(), 0);
        s.splitter = frame->splitter().position();
        s.list_font = font_height(frame->item_list());
        return s;
    }

    void open_shown() {
        open_images({bare_image()}, frame_visibility::shown);
        // At 200 % this still fits the test screen (1280 by 1024), which the pictures are taken from.
        MoveWindow(frame->handle(), 0, 0, kit::scaled(620, frame->dpi()), kit::scaled(480, frame->dpi()), TRUE);
        select(child(root(), "Harddisk0_Partition1"));
        run_until_idle();
    }

    std::string mode_name() const { return GetParam() == program_mode::modern ? "modern" : "classic"; }
};

// At whatever scale the screen has: Wine's LogPixels, 96 unless a run sets it.
TEST_P(frame_dpi, the_frame_is_drawn_for_the_dpi_of_its_screen) {
    open_shown();
    HDC screen = GetDC(nullptr);
    const UINT screen_dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(kit::dpi_of(frame->handle()), screen_dpi) << "the process is not DPI aware";
    EXPECT_EQ(frame->dpi(), screen_dpi);
    const frame_sizes s = sizes();
    EXPECT_EQ(s.tree_icon, kit::scaled(16, screen_dpi));
    EXPECT_EQ(s.small_icon, kit::scaled(16, screen_dpi));
    EXPECT_EQ(s.large_icon, kit::scaled(32, screen_dpi));
    EXPECT_EQ(s.button_width, kit::scaled(16, screen_dpi) + kit::scaled(7, screen_dpi));
    EXPECT_EQ(s.status_first_part, kit::scaled(145, screen_dpi));
    save_picture("dpi_" + std::to_string(screen_dpi) + "_" + mode_name());
}

// Windows moves the window to a screen at 200 %, then back.
TEST_P(frame_dpi, a_dpi_change_scales_what_the_frame_sized_and_back) {
    open_shown();
    // Small enough that twice its size fits the screen.
    MoveWindow(frame->handle(), 0, 0, 560, 420, TRUE);
    run_until_idle();
    const UINT start = frame->dpi();
    const frame_sizes before = sizes();
    RECT place{};
    GetWindowRect(frame->handle(), &place);
    const UINT doubled = start * 2;
    RECT suggested{place.left, place.top, place.left + 2 * (place.right - place.left),
                   place.top + 2 * (place.bottom - place.top)};
    SendMessageW(frame->handle(), WM_DPICHANGED, MAKEWPARAM(doubled, doubled), reinterpret_cast<LPARAM>(&suggested));
    run_until_idle();
    EXPECT_EQ(frame->dpi(), doubled);
    const frame_sizes after = sizes();
    EXPECT_EQ(after.tree_icon, 2 * before.tree_icon);
    EXPECT_EQ(after.small_icon, 2 * before.small_icon);
    EXPECT_EQ(after.large_icon, 2 * before.large_icon);
    EXPECT_EQ(after.button_width, 2 * before.button_width);
    EXPECT_EQ(after.status_first_part, 2 * before.status_first_part);
    EXPECT_EQ(after.first_column, 2 * before.first_column);
    EXPECT_NEAR(after.splitter, 2 * before.splitter, 1);
    EXPECT_NEAR(after.list_font, 2 * before.list_font, 1);
    RECT now{};
    GetWindowRect(frame->handle(), &now);
    EXPECT_EQ(now.right - now.left, suggested.right - suggested.left) << "the suggested rectangle is taken";
    save_picture("dpi_changed_to_" + std::to_string(doubled) + "_" + mode_name());

    SendMessageW(frame->handle(), WM_DPICHANGED, MAKEWPARAM(start, start), reinterpret_cast<LPARAM>(&place));
    run_until_idle();
    const frame_sizes back = sizes();
    EXPECT_EQ(back.tree_icon, before.tree_icon);
    EXPECT_EQ(back.large_icon, before.large_icon);
    EXPECT_EQ(back.button_width, before.button_width);
    EXPECT_EQ(back.status_first_part, before.status_first_part);
    EXPECT_NEAR(back.first_column, before.first_column, 1);
    EXPECT_NEAR(back.splitter, before.splitter, 1);
    EXPECT_NEAR(back.list_font, before.list_font, 1);
}

INSTANTIATE_TEST_SUITE_P(modes, frame_dpi, testing::Values(program_mode::classic, program_mode::modern),
                         [](const testing::TestParamInfo<program_mode>& info) {
                             return info.param == program_mode::modern ? "modern" : "classic";
                         });

}  // namespace
