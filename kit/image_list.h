// kit image_list: image lists made from a strip bitmap with one colour as transparent.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "kit/dpi.h"
#include "kit/handles.h"

namespace kit {

inline constexpr COLORREF magenta = RGB(255, 0, 255);

// Cuts bitmap `bitmap_id` into images `image_width` wide (the bitmap's height high),
// each drawn for 96 DPI and scaled to `dpi` pixel by pixel; empty when the bitmap
// cannot be loaded.
image_list_handle load_masked_image_list(UINT bitmap_id, int image_width, int growth, COLORREF transparent = magenta,
                                         UINT dpi = base_dpi);
// The same images in the list the controls already hold, at another DPI; false,
// the list as it was, when the bitmap cannot be loaded.
bool reload_masked_image_list(HIMAGELIST list, UINT bitmap_id, int image_width, COLORREF transparent, UINT dpi);

}  // namespace kit
