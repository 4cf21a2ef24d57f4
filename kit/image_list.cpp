// kit image_list: building masked image lists from resource bitmaps.
#include "kit/image_list.h"

#include "kit/module.h"

namespace kit {

// Loads a strip bitmap, derives the image count and height from its size, and builds a masked list
// from it; any failure gives an empty handle, and the strip is freed on return.
image_list_handle load_masked_image_list(UINT bitmap_id, int image_width, int growth, COLORREF transparent) {
    bitmap_handle strip(static_cast<HBITMAP>(
        LoadImageA(app_module().instance(), MAKEINTRESOURCEA(bitmap_id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    BITMAP info{};
    if (!strip || !GetObjectA(strip.get(), sizeof info, &info) || image_width <= 0) return {};
    // Rounds down: a 100-pixel strip at width 16 gives 6.
    const int count = info.bmWidth / image_width;
    image_list_handle list(ImageList_Create(image_width, info.bmHeight, ILC_COLOR24 | ILC_MASK, count, growth));
    if (list && ImageList_AddMasked(list.get(), strip.get(), transparent) < 0) list.reset();
    return list;
}

}  // namespace kit
