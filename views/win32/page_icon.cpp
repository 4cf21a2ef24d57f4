// page_icon: ImageList_GetIcon onto the page's static icon control.
#include "views/win32/page_icon.h"

// Refuses a null list or an index outside the list, then returns the handle that owns the new
// icon, because the control only borrows it.
kit::icon_handle show_page_icon(HWND page, int control_id, HIMAGELIST images, int index) {
    if (!images || index < 0 || index >= ImageList_GetImageCount(images)) return {};
    kit::icon_handle icon(ImageList_GetIcon(images, index, ILD_NORMAL));
    if (icon) SendDlgItemMessageA(page, control_id, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    return icon;
}
