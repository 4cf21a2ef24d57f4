// The frame on the screen: keyboard focus moving between the panes, and pictures of the
// window in each view mode saved under the build folder for people to look at.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "resources/resource_ids.h"
#include "tests/shell/frame_fixture.h"

namespace {

using frame_shown = frame_fixture;

// Sets or clears Shift in this thread's keyboard state for the length of a scope and puts the
// whole state back at its end. Passing false clears the key on purpose, so a Shift recorded as
// down beforehand cannot disturb the plain Tab round. Code that reads the state with GetKeyState
// sees the change.
class held_shift {
public:
    explicit held_shift(bool down) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        // The high bit of a key's byte means that it is down.
        state[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(state);
    }
    ~held_shift() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

TEST_F(frame_shown, tab_cycles_tree_list_folder_box_with_or_without_shift) {
    open_frame(1000, 700, visibility::shown);
    // Windows may refuse SetForegroundWindow. Without an active frame the focus checks would say
    // nothing about the Tab handling.
    ASSERT_EQ(GetActiveWindow(), frame->handle());
    SetFocus(frame->navigation_tree());
    ASSERT_EQ(GetFocus(), frame->navigation_tree());

    // The round starts at the tree and ends there after three presses, so the Shift round begins
    // from the same pane. It expects the same order: Shift does not reverse it.
    const HWND order[] = {frame->item_list(), frame->folder_box(), frame->navigation_tree()};
    for (bool shift : {false, true}) {
        held_shift held(shift);
        for (HWND expected : order) {
            SCOPED_TRACE(std::string(shift ? "shift+tab to " : "tab to ") + std::to_string(GetDlgCtrlID(expected)));
            // Emptied before each press, so that the last entry can only come from this one.
            views.focused.clear();
            // The key goes directly to the focused window's procedure, past the message loop. The
            // last argument is a repeat count of 1.
            SendMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
            EXPECT_EQ(GetFocus(), expected);
            EXPECT_EQ(frame->focused_pane(), expected);
            ASSERT_FALSE(views.focused.empty()) << "the views hear of every pane that gets the focus";
            EXPECT_EQ(views.focused.back(), expected);
        }
    }
}

TEST_F(frame_shown, focus_given_to_the_frame_goes_to_the_last_focused_pane) {
    open_frame(1000, 700, visibility::shown);
    for (HWND pane : {frame->item_list(), frame->folder_box(), frame->navigation_tree()}) {
        SCOPED_TRACE(GetDlgCtrlID(pane));
        SetFocus(pane);
        SetFocus(frame->handle());
        EXPECT_EQ(GetFocus(), pane);
    }
}

// Rows and tree items the way the views will fill them, so the pictures show the images.
void fill_panes(const main_frame& f) {
    // Names and kinds are parallel lists of nine. The loop below uses one index for both and for
    // the image, so a new row needs an entry in each list and a higher loop bound.
    const char* names[] = {"readme.txt",          "docs", "latest", "tty0", "sda1", "mystery", "queue", "socket",
                           "Harddisk0_Partition1"};
    const char* kinds[] = {"regular file", "directory", "link",   "character device", "block device",
                           "UNKNOWN",      "fifo",      "socket", "partition"};
    const char* titles[] = {"Name", "Size", "Type"};
    for (int column = 0; column < 3; ++column) {
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.cx = column == 0 ? 180 : 110;
        c.pszText = const_cast<char*>(titles[column]);
        ListView_InsertColumn(f.item_list(), column, &c);
    }
    for (int i = 0; i < 9; ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.iImage = i;
        item.pszText = const_cast<char*>(names[i]);
        ListView_InsertItem(f.item_list(), &item);
        // Made-up sizes, from 3 KB in the first row to 27 KB in the ninth.
        std::string size = std::to_string((i + 1) * 3) + " KB";
        ListView_SetItemText(f.item_list(), i, 1, size.data());
        ListView_SetItemText(f.item_list(), i, 2, const_cast<char*>(kinds[i]));
    }
    SetWindowTextA(f.list_title(), " Contents of 'Harddisk0_Partition1/'");

    // Returns the new item's handle, which serves as the parent for the next level. The selected
    // image is the one after the normal image, so 0, 2 and 4 each start a pair.
    auto insert = [&](HTREEITEM parent, const char* text, int image) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.pszText = const_cast<char*>(text);
        insert.item.iImage = image;
        insert.item.iSelectedImage = image + 1;
        return TreeView_InsertItem(f.navigation_tree(), &insert);
    };
    HTREEITEM root = insert(TVI_ROOT, "My Computer", 4);
    HTREEITEM first = insert(root, "Harddisk0_Partition1", 2);
    insert(first, "docs", 0);
    insert(first, "etc", 0);
    insert(root, "Harddisk0_Partition2", 2);
    // Expanding comes after the children are inserted, since an item without children has nothing
    // to expand.
    TreeView_Expand(f.navigation_tree(), root, TVE_EXPAND);
    TreeView_Expand(f.navigation_tree(), first, TVE_EXPAND);
    TreeView_SelectItem(f.navigation_tree(), first);
}

// Distinct colours in a saved 24-bit picture, to tell a real capture from a blank one.
std::size_t colours_in_picture(const std::string& path) {
    std::set<unsigned> colours;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        // A file that is missing or too short for both headers gives 0, which the caller's check
        // takes as blank.
        if (std::fread(&file, sizeof file, 1, in) == 1 && std::fread(&info, sizeof info, 1, in) == 1) {
            unsigned char rgb[3];
            // Three bytes make one number: 1, 2, 3 become 0x030201. Only the difference between
            // colours matters, not the channel order. Reading stops at 64 colours, well above the
            // 8 the test must exceed.
            while (std::fread(rgb, 3, 1, in) == 1 && colours.size() < 64)
                colours.insert(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
        }
        std::fclose(in);
    }
    return colours.size();
}

TEST_F(frame_shown, picture_of_the_window_in_each_view_mode) {
    open_frame(900, 560, visibility::shown);
    fill_panes(*frame);
    const std::string folder = shell_test::output_folder("shell-screenshots");
    for (const shell_test::view_mode_picture& m : shell_test::view_mode_pictures) {
        SCOPED_TRACE(m.name);
        command(m.command);
        // The loop goes idle first, so that work the mode change has queued is done before the
        // picture is taken.
        run_until_idle();
        const std::string path = folder + "/main-frame-" + m.name + ".bmp";
        ASSERT_TRUE(shell_test::save_settled_picture(frame->handle(), path)) << path;
        EXPECT_GT(colours_in_picture(path), 8u) << path << " looks blank";
        std::printf("saved %s\n", path.c_str());
    }
}

}  // namespace
