// list_window: reading the item list and working it as a user does.
#include "tests/views/win32/list_window.h"

#include <algorithm>

#include "base/wide_text.h"

// Finds tree items by their text, works the list with messages or mouse input, and reads back what
// the control holds. show_directory depends on partition, which expands the partition item so that
// its children can be searched by name. The readers ask the list control itself, so they see what
// it shows and not what the view keeps. Clicks, keys, drags and commands end by running the loop
// until idle, so a read that follows sees their effects; select_items only sets row states.
HTREEITEM list_window::partition() {
    HTREEITEM item = child(root(), "Harddisk0_Partition1");
    if (item) expand(item);
    return item;
}

HTREEITEM list_window::show_directory(const std::string& name) {
    HTREEITEM item = child(partition(), name);
    if (item) {
        show(item);
        // Its own children read, as once it has been drawn.
        expand(item);
    }
    return item;
}

std::string list_window::item_text(int item, int column) const {
    char text[512] = {};
    LVITEMA read{};
    read.iSubItem = column;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(list(), LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&read));
    return text;
}

std::vector<std::string> list_window::column_texts(int column) const {
    std::vector<std::string> texts;
    for (int i = 0; i < list_item_count(); ++i) texts.push_back(item_text(i, column));
    return texts;
}

// The position in column_texts is the row, as that reads from row 0 upwards. The comparison is
// exact and the first match wins: "b" among "a", "b", "b" gives 1.
int list_window::row_named(const std::string& name) const {
    const auto names = column_texts(0);
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

int list_window::item_image(int item) const {
    LVITEMA read{};
    read.mask = LVIF_IMAGE;
    read.iItem = item;
    SendMessageA(list(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    return read.iImage;
}

std::vector<std::string> list_window::column_titles() const {
    std::vector<std::string> titles;
    // The message fails at the first index past the last column, and that ends the loop.
    for (int c = 0;; ++c) {
        char text[64] = {};
        LVCOLUMNA read{};
        read.mask = LVCF_TEXT;
        read.pszText = text;
        read.cchTextMax = sizeof text;
        if (!SendMessageA(list(), LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&read)))
            return titles;
        titles.push_back(text);
    }
}

std::vector<int> list_window::column_formats() const {
    std::vector<int> formats;
    for (int c = 0;; ++c) {
        LVCOLUMNA read{};
        read.mask = LVCF_FMT;
        if (!SendMessageA(list(), LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&read)))
            return formats;
        // Keeps only the alignment, so that other format flags, such as those for images, do not
        // disturb a comparison with LVCFMT_LEFT or LVCFMT_RIGHT.
        formats.push_back(read.fmt & LVCFMT_JUSTIFYMASK);
    }
}

int list_window::column_width(int column) const {
    return static_cast<int>(SendMessageA(list(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

std::string list_window::title() const {
    char text[512] = {};
    GetWindowTextA(frame->list_title(), text, sizeof text);
    return text;
}

void list_window::click_header(int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list(), LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    // The rectangle is in the header's own client coordinates, so the point can go straight into
    // its messages: an item from 100 to 180 across and 0 to 20 down is clicked at (140, 10).
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(header, WM_MOUSEMOVE, 0, at);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(header, WM_LBUTTONUP, 0, at);
    run_until_idle();
}

void list_window::double_click_item(int item) {
    RECT r{};
    // On input left says which rectangle is wanted; the message then overwrites it with the
    // label's edge. The click lands 4 pixels inside that edge, so it hits short names too.
    r.left = LVIR_LABEL;
    SendMessageA(list(), LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
    SendMessageA(list(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list(), WM_LBUTTONUP, 0, at);
    SendMessageA(list(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(list(), WM_LBUTTONUP, 0, at);
    run_until_idle();
}

void list_window::select_items(const std::vector<int>& items) {
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int i : items) {
        LVITEMA chosen{};
        chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&chosen));
    }
}

void list_window::press_enter() {
    SendMessageA(list(), WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(list(), WM_KEYUP, VK_RETURN, 0);
    run_until_idle();
}

void list_window::drag_divider(int column, int dx) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list(), LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    // The last pixel of the item lies in the zone where the header takes hold of the divider.
    // Input works in screen coordinates, hence the conversion.
    POINT at{r.right - 1, (r.top + r.bottom) / 2};
    ClientToScreen(header, &at);
    // Moves made by SetCursorPos reach no window under Wine; input moves do.
    const auto move_to = [](POINT p) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        // Absolute input positions run over 65536 units per screen side, not pixels: on a screen
        // 1024 wide, x = 100 becomes 6400.
        input.mi.dx = MulDiv(p.x, 65536, GetSystemMetrics(SM_CXSCREEN));
        input.mi.dy = MulDiv(p.y, 65536, GetSystemMetrics(SM_CYSCREEN));
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof input);
        shell_test::drain_messages();
    };
    const auto button = [](DWORD flag) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flag;
        SendInput(1, &input, sizeof input);
        shell_test::drain_messages();
    };
    move_to(at);
    button(MOUSEEVENTF_LEFTDOWN);
    // Goes halfway first, so the header sees movement during the drag; the second move uses the
    // full dx, so an odd value loses nothing. With dx = 60 from x = 199 it passes 229 and ends at
    // 259.
    move_to({at.x + dx / 2, at.y});
    move_to({at.x + dx, at.y});
    button(MOUSEEVENTF_LEFTUP);
    run_until_idle();
}

void list_window::command(WORD id) {
    SendMessageA(frame->handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    run_until_idle();
}
