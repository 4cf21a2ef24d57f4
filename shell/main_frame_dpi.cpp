// main_frame DPI: the frame moved to a screen of another DPI (or the user changed
// the scale) gets the system's suggested rectangle, and everything it sized in
// pixels itself follows: fonts, images, toolbar, status bar, columns, splitter.
#include <windows.h>
#include <commctrl.h>

#include <map>

#include "kit/dpi.h"
#include "kit/image_list.h"
#include "resources/resource_ids.h"
#include "shell/main_frame.h"

namespace {

// A font like `font`, its height taken from one DPI to another.
kit::font_handle scaled_font(HFONT font, UINT from_dpi, UINT to_dpi) {
    LOGFONTW face{};
    if (!font || !GetObjectW(font, sizeof face, &face)) return {};
    face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(to_dpi), static_cast<int>(from_dpi));
    face.lfWidth = MulDiv(face.lfWidth, static_cast<int>(to_dpi), static_cast<int>(from_dpi));
    return kit::font_handle(CreateFontIndirectW(&face));
}

}  // namespace

LRESULT main_frame::on_dpi_changed(kit::message& m) {
    const UINT dpi = HIWORD(m.wparam);
    if (dpi == 0 || dpi == dpi_) return 0;
    rescale(dpi_, dpi);
    if (const auto* suggested = reinterpret_cast<const RECT*>(m.lparam))
        SetWindowPos(handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    update_bars_layout();
    lay_out_panes();
    RedrawWindow(handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
}

void main_frame::rescale(UINT from_dpi, UINT to_dpi) {
    dpi_ = to_dpi;
    // One new font for each font the panes share now; the old ones go once replaced.
    std::vector<kit::font_handle> fonts;
    std::map<HFONT, HFONT> replaced;
    for (HWND window : {item_list_, list_title_, navigation_tree_, tree_title_, status_bar(), folder_box_}) {
        if (!window) continue;
        const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
        if (!font) continue;
        auto found = replaced.find(font);
        if (found == replaced.end()) {
            kit::font_handle made = scaled_font(font, from_dpi, to_dpi);
            if (!made) continue;
            found = replaced.emplace(font, made.get()).first;
            fonts.push_back(std::move(made));
        }
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(found->second), TRUE);
    }
    scaled_fonts_.swap(fonts);

    kit::reload_masked_image_list(tree_images_.get(), IDB_TREE_IMAGES, 16, kit::magenta, to_dpi);
    kit::reload_masked_image_list(small_list_images_.get(), IDB_LIST_SMALL_IMAGES, 16, kit::magenta, to_dpi);
    kit::reload_masked_image_list(large_list_images_.get(), IDB_LIST_LARGE_IMAGES, 32, kit::magenta, to_dpi);
    // The controls measure their rows again when their lists are set anew.
    TreeView_SetImageList(navigation_tree_, tree_images_.get(), TVSIL_NORMAL);
    ListView_SetImageList(item_list_, small_list_images_.get(), LVSIL_SMALL);
    ListView_SetImageList(item_list_, large_list_images_.get(), LVSIL_NORMAL);

    rescale_toolbar(from_dpi, to_dpi);
    if (folder_box_) place_folder_box();
    const int parts[] = {kit::scaled(status_first_part_end, to_dpi), -1};
    SendMessageA(status_bar(), SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));

    if (HWND header = ListView_GetHeader(item_list_)) {
        const int columns = Header_GetItemCount(header);
        for (int c = 0; c < columns; ++c) {
            const int width = ListView_GetColumnWidth(item_list_, c);
            ListView_SetColumnWidth(item_list_, c, MulDiv(width, static_cast<int>(to_dpi), static_cast<int>(from_dpi)));
        }
    }
    title_strip_height_ = MulDiv(title_strip_height_, static_cast<int>(to_dpi), static_cast<int>(from_dpi));
    splitter_.set_dpi(to_dpi, true);
}
