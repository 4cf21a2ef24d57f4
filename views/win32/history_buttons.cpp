// history_buttons: the two buttons, their pictures and the folder box's new place.
#include "views/win32/history_buttons.h"

#include <commctrl.h>

#include "kit/handles.h"
#include "kit/module.h"
#include "resources/resource_ids.h"

namespace {

constexpr COLORREF transparent = RGB(255, 0, 255);

}  // namespace

bool add_history_buttons(HWND toolbar, HWND folder_box) {
    const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
    if (!images) return false;
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(
        kit::app_module().instance(), MAKEINTRESOURCEW(IDB_HISTORY_BUTTONS), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return false;
    // ImageList_AddMasked gives the index of the first picture it adds, or -1 on failure. With 5
    // pictures already in the list it returns 5, so Back takes 5 and Forward 6. The list keeps its
    // own copy, so the bitmap is deleted either way.
    const int first = ImageList_AddMasked(images, bitmap, transparent);
    DeleteObject(bitmap);
    if (first < 0) return false;

    RECT box_before{};
    GetWindowRect(folder_box, &box_before);
    TBBUTTON buttons[3]{};
    buttons[0] = {first, ID_GO_BACK, 0, BTNS_BUTTON, {}, 0, 0};
    buttons[1] = {first + 1, ID_GO_FORWARD, 0, BTNS_BUTTON, {}, 0, 0};
    buttons[2].fsStyle = BTNS_SEP;
    // Each insert goes in at index 0, so running from the last button to the first leaves Back,
    // Forward and the separator at 0, 1 and 2.
    for (int i = 2; i >= 0; --i) SendMessageW(toolbar, TB_INSERTBUTTONW, 0, reinterpret_cast<LPARAM>(&buttons[i]));

    // The folder box stands over the separators that followed; it moves as they did.
    RECT sep{};
    // Index 3 is the item that stood first before the three inserts.
    SendMessageW(toolbar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&sep));
    POINT at{box_before.left, box_before.top};
    ScreenToClient(toolbar, &at);
    SetWindowPos(folder_box, nullptr, sep.left, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}
