// page_icon: the picture of an item kind on a property page's icon control.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "kit/handles.h"

// An icon made from image `index` of `images` (ILD_NORMAL), set on control
// `control_id` of `page` (STM_SETICON). The page keeps the icon until its
// WM_DESTROY; empty, and nothing set, for an index the list has no image for.
kit::icon_handle show_page_icon(HWND page, int control_id, HIMAGELIST images, int index);
