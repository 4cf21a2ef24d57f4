// kit toolbar: decoding toolbar resources and building the toolbar control.
#include "kit/toolbar.h"

#include <commctrl.h>

#include "kit/image_list.h"
#include "kit/module.h"

namespace kit {

namespace {

// Turns a toolbar resource into a live toolbar control in three steps: find and lock the bytes,
// decode them into a layout, then build the control from it. Any failure up to the creation of the
// window yields an empty result. The module record must already hold the instance, since the
// resource lookup and the window creation both use it.
std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Low byte first: 34 12 gives 0x1234. There is no bounds check here, so callers compare the
    // size beforehand.
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

constexpr std::size_t header_size = 8;
constexpr int first_separator_width = 4;
constexpr int separator_width = 8;
constexpr int button_padding = 7;

void set_sizes(HWND toolbar, const toolbar_layout& layout, UINT dpi) {
    const int width = scaled(layout.image_width, dpi);
    const int height = scaled(layout.image_height, dpi);
    SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
    SendMessageA(toolbar, TB_SETBUTTONSIZE, 0,
                 MAKELPARAM(width + scaled(button_padding, dpi), height + scaled(button_padding, dpi)));
}

TBBUTTON separator(int width) {
    TBBUTTON b{};
    b.iBitmap = width;
    b.fsStyle = BTNS_SEP;
    return b;
}

}  // namespace

std::optional<toolbar_layout> decode_toolbar_resource(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < header_size || le16(bytes, 0) != 1) return std::nullopt;
    const std::size_t count = le16(bytes, 6);
    // Three items need 8 + 2 * 3 = 14 bytes. Checking before the loop keeps each read inside the
    // span; extra bytes at the end are accepted.
    if (bytes.size() < header_size + 2 * count) return std::nullopt;
    toolbar_layout layout;
    layout.image_width = le16(bytes, 2);
    layout.image_height = le16(bytes, 4);
    for (std::size_t i = 0; i < count; ++i) layout.items.push_back(le16(bytes, header_size + 2 * i));
    return layout;
}

std::optional<toolbar_layout> load_toolbar_resource(UINT toolbar_id) {
    HINSTANCE instance = app_module().instance();
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(toolbar_id), MAKEINTRESOURCEA(toolbar_resource_type));
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(instance, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return std::nullopt;
    // Locked resource memory belongs to the module and is not freed here; the layout copies what
    // it needs.
    return decode_toolbar_resource({static_cast<const std::uint8_t*>(data), SizeofResource(instance, found)});
}

HWND create_toolbar(HWND parent, UINT toolbar_id, DWORD style, int control_id, image_list_handle& images, UINT dpi) {
    const std::optional<toolbar_layout> layout = load_toolbar_resource(toolbar_id);
    if (!layout) return nullptr;

    HWND toolbar =
        CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, style, 0, 0, 100, 100, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), app_module().instance(), nullptr);
    if (!toolbar) return nullptr;
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);

    images = load_masked_image_list(toolbar_id, layout->image_width, 1, magenta, dpi);
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.get()));
    set_sizes(toolbar, *layout, dpi);

    std::vector<TBBUTTON> buttons{separator(scaled(first_separator_width, dpi))};
    int image = 0;
    for (WORD command : layout->items) {
        if (command == 0) {
            buttons.push_back(separator(scaled(separator_width, dpi)));
            continue;
        }
        TBBUTTON b{};
        b.iBitmap = image++;
        b.idCommand = command;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = BTNS_BUTTON;
        buttons.push_back(b);
    }
    SendMessageA(toolbar, TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    return toolbar;
}

void rescale_toolbar(HWND toolbar, UINT toolbar_id, HIMAGELIST images, UINT from_dpi, UINT to_dpi) {
    const std::optional<toolbar_layout> layout = load_toolbar_resource(toolbar_id);
    if (!toolbar || !layout || from_dpi == 0) return;
    reload_masked_image_list(images, toolbar_id, layout->image_width, magenta, to_dpi);
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    set_sizes(toolbar, *layout, to_dpi);
    // Separators, those the frame laid its own controls over included.
    const int count = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTONINFOA info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_SIZE;
        if (SendMessageA(toolbar, TB_GETBUTTONINFOA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info)) < 0 ||
            !(info.fsStyle & BTNS_SEP))
            continue;
        RECT r{};
        SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        info.dwMask = TBIF_BYINDEX | TBIF_SIZE;
        info.cx = static_cast<WORD>(MulDiv(r.right - r.left, static_cast<int>(to_dpi), static_cast<int>(from_dpi)));
        SendMessageA(toolbar, TB_SETBUTTONINFOA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    }
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
}

}  // namespace kit
