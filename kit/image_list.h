// kit image_list: image lists made from a strip bitmap with one colour as transparent.
#pragma once
#include <windows.h>

#include "kit/handles.h"

namespace kit {

inline constexpr COLORREF magenta = RGB(255, 0, 255);

// Cuts bitmap `bitmap_id` into images `image_width` wide (the bitmap's height high);
// empty when the bitmap cannot be loaded.
image_list_handle load_masked_image_list(UINT bitmap_id, int image_width, int growth, COLORREF transparent = magenta);

}  // namespace kit
