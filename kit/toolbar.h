// kit toolbar: the toolbar resource (button numbers and separators) and a toolbar made from it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kit/dpi.h"
#include "kit/handles.h"

namespace kit {

inline constexpr WORD toolbar_resource_type = 241;

struct toolbar_layout {
    int image_width = 0;
    int image_height = 0;
    // Command numbers in order; 0 stands for a separator.
    std::vector<WORD> items;
};

// Decodes the resource bytes: version 1, image width, image height, item count, items;
// all 16-bit little-endian. Nothing when the bytes are short or of another version.
std::optional<toolbar_layout> decode_toolbar_resource(std::span<const std::uint8_t> bytes);

std::optional<toolbar_layout> load_toolbar_resource(UINT toolbar_id);

// A toolbar child of `parent` from toolbar resource `toolbar_id`, its images taken in
// order from the bitmap of the same number (magenta transparent): an initial separator
// 4 pixels wide, then the buttons, separators 8 pixels wide, buttons image size plus 7.
// The image list is handed to `images`, which must outlive the toolbar. Sizes are
// for 96 DPI and scaled to `dpi`.
HWND create_toolbar(HWND parent, UINT toolbar_id, DWORD style, int control_id, image_list_handle& images,
                    UINT dpi = base_dpi);
// The toolbar's images, button sizes and separators from `from_dpi` to `to_dpi`.
void rescale_toolbar(HWND toolbar, UINT toolbar_id, HIMAGELIST images, UINT from_dpi, UINT to_dpi);

}  // namespace kit
