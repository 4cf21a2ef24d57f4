// kit image_list: building masked image lists from resource bitmaps, scaled by
// whole pixels (no blending) so that the transparent colour stays one colour.
#include "kit/image_list.h"

#include "kit/module.h"

namespace kit {

namespace {

bitmap_handle load_strip(UINT bitmap_id) {
    return bitmap_handle(static_cast<HBITMAP>(
        LoadImageA(app_module().instance(), MAKEINTRESOURCEA(bitmap_id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

bitmap_handle scaled_strip(HBITMAP strip, const BITMAP& info, UINT dpi) {
    const int width = scaled(info.bmWidth, dpi);
    const int height = scaled(info.bmHeight, dpi);
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    bitmap_handle result(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    if (from && to && result) {
        HGDIOBJ old_from = SelectObject(from, strip);
        HGDIOBJ old_to = SelectObject(to, result.get());
        SetStretchBltMode(to, COLORONCOLOR);
        StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        SelectObject(from, old_from);
        SelectObject(to, old_to);
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    return result;
}

struct sized_strip {
    bitmap_handle bitmap;
    int image_width = 0;
    int image_height = 0;
    int count = 0;
};

sized_strip strip_at(UINT bitmap_id, int image_width, UINT dpi) {
    sized_strip result;
    bitmap_handle strip = load_strip(bitmap_id);
    BITMAP info{};
    if (!strip || !GetObjectA(strip.get(), sizeof info, &info) || image_width <= 0) return result;
    result.count = info.bmWidth / image_width;
    result.image_width = scaled(image_width, dpi);
    result.image_height = scaled(info.bmHeight, dpi);
    result.bitmap = dpi == base_dpi ? std::move(strip) : scaled_strip(strip.get(), info, dpi);
    return result;
}

}  // namespace

image_list_handle load_masked_image_list(UINT bitmap_id, int image_width, int growth, COLORREF transparent, UINT dpi) {
    sized_strip strip = strip_at(bitmap_id, image_width, dpi);
    if (!strip.bitmap) return {};
    image_list_handle list(
        ImageList_Create(strip.image_width, strip.image_height, ILC_COLOR24 | ILC_MASK, strip.count, growth));
    if (list && ImageList_AddMasked(list.get(), strip.bitmap.get(), transparent) < 0) list.reset();
    return list;
}

bool reload_masked_image_list(HIMAGELIST list, UINT bitmap_id, int image_width, COLORREF transparent, UINT dpi) {
    sized_strip strip = strip_at(bitmap_id, image_width, dpi);
    if (!list || !strip.bitmap) return false;
    // Setting the size empties the list; the images go in again at it.
    ImageList_SetIconSize(list, strip.image_width, strip.image_height);
    return ImageList_AddMasked(list, strip.bitmap.get(), transparent) >= 0;
}

}  // namespace kit
