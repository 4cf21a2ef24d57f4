// item_list_fit: modern mode's column widths, sort arrow and sizes of the item list.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "base/wide_text.h"
#include "kit/explorer_sizes.h"
#include "views/win32/item_list_view.h"

namespace {

// Room around a cell's text, as the list draws it; the name column also holds
// the small icon, the header the sort arrow.
constexpr int cell_padding = 14;
constexpr int name_icon_room = 22;
constexpr int header_padding = 28;

HWND header_of(HWND list) { return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)); }

int text_width(HDC dc, const std::wstring& text) {
    SIZE size{};
    if (text.empty() || !GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size)) return 0;
    return size.cx;
}

bool in_details_view(HWND list) { return (GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT; }

}  // namespace

std::uint32_t sized_column_bit(list_layout layout, int column) noexcept {
    if (column < 0 || column >= 8 || layout == list_layout::found) return 0;
    return std::uint32_t{1} << (layout == list_layout::files ? column : 8 + column);
}

bool item_list_view::is_size_column(int column) const noexcept {
    return column == (state_.layout() == list_layout::files ? 1 : 2);
}

std::wstring item_list_view::modern_size_text(const list_row& row) const {
    // Explorer's details give a partition's size in its short form, a file's in kilobytes.
    return row.kind == item_kind::partition ? short_size_text(row.size) : kilobyte_size_text(row.size);
}

std::wstring item_list_view::cell_text(const list_row& row, int column) {
    if (is_size_column(column)) return modern_size_text(row);
    const char* text = texts_.text(row, state_.layout(), column, volumes_);
    return column == 0 ? wide_texts_.name(text, policy_) : wide_texts_.own_text(text);
}

void item_list_view::fit_columns() {
    HWND list = frame_.item_list;
    HWND header = header_of(list);
    if (!header) return;
    const std::uint32_t sized = frame_.settings.modern ? frame_.settings.modern->sized_columns : 0;
    const auto columns = list_columns(state_.layout());
    HDC dc = GetDC(list);
    if (!dc) return;
    HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    fitting_ = true;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        if (sized & sized_column_bit(state_.layout(), c)) continue;
        int width = text_width(dc, wide_of(columns[static_cast<std::size_t>(c)].title, CP_ACP)) + header_padding;
        for (const list_row& row : rows_)
            width = std::max(width, text_width(dc, cell_text(row, c)) + cell_padding + (c == 0 ? name_icon_room : 0));
        if (in_details_view(list)) {
            SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), MAKELPARAM(width, 0));
        } else {
            // The other views take no column widths; their hidden header keeps them for Details.
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = width;
            SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
        }
    }
    fitting_ = false;
    SelectObject(dc, old_font);
    ReleaseDC(list, dc);
}

void item_list_view::show_sort_arrow() {
    HWND header = header_of(frame_.item_list);
    if (!header) return;
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    // Names and types read from A up at +1 (folders first, as Explorer's "File folder");
    // sizes, dates and modes run from the largest down.
    const int type_column = arrange_column(arrange_by::type, state_.layout());
    const bool reads_up = state_.sort_column == 0 || state_.sort_column == type_column;
    const bool ascending = reads_up == (state_.sort_direction > 0);
    for (int c = 0; c < count; ++c) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item))) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (c == state_.sort_column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    }
}
