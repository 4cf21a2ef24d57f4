// item_list_cells: the texts and icons of the list's cells as modern mode shows
// them: volumes by name with their free space, files typed and pictured by the
// shell, sizes as Explorer gives them and none for a folder.
#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

#include "base/wide_text.h"
#include "disk/partition.h"
#include "kit/explorer_sizes.h"
#include "kit/handles.h"
#include "views/volume_list.h"
#include "views/volume_names.h"
#include "views/win32/display_text.h"
#include "views/win32/item_list_view.h"
#include "volume/mounted_volume.h"

namespace {

constexpr list_column explorer_partition_columns[] = {
    {"Name", column_alignment::left},
    {"Type", column_alignment::left},
    {"Total size", column_alignment::right},
    {"Free space", column_alignment::right},
};

}  // namespace

std::span<const list_column> item_list_view::shown_columns() const noexcept {
    if (policy_.explorer_words && !state_.list_shows_files) return explorer_partition_columns;
    return list_columns(state_.layout());
}

bool item_list_view::is_size_column(int column) const noexcept {
    return column == (state_.layout() == list_layout::files ? 1 : 2);
}

std::wstring item_list_view::modern_size_text(const list_row& row) const {
    // Explorer's details give a partition's size in its short form, a file's in kilobytes.
    return row.kind == item_kind::partition ? short_size_text(row.size) : kilobyte_size_text(row.size);
}

std::wstring item_list_view::cell_text(const list_row& row, int column) {
    if (!policy_.explorer_words) {
        const char* text = texts_.text(row, state_.layout(), column, volumes_);
        return column == 0 ? wide_texts_.name(text, policy_) : wide_texts_.own_text(text);
    }
    if (state_.layout() == list_layout::partitions) return volume_cell_text(row, column);
    // A folder's own size is its directory's, which reads as its content's.
    if (is_size_column(column)) return row.kind == item_kind::directory ? std::wstring() : modern_size_text(row);
    const int type_column = state_.layout() == list_layout::files ? 2 : 3;
    if (column == type_column) return types_ ? types_->type_name(row.name, row.kind) : std::wstring();
    const char* text = texts_.text(row, state_.layout(), column, volumes_);
    return column == 0 ? shown_name(text) : wide_of(text, CP_ACP);
}

std::wstring item_list_view::volume_cell_text(const list_row& row, int column) const {
    if (row.locked) {
        // Nothing of a locked drive is read but its header: its name, type and size.
        switch (column) {
            case 0: return shown_name(row.name);
            case 1: return wide_name(row.locked->shown_type());
            case 2: return short_size_text(row.size);
            default: return {};
        }
    }
    const volume_entry* entry = volumes_.find(row.partition_index);
    if (!entry || !entry->volume) return column == 0 ? shown_name(row.name) : std::wstring();
    switch (column) {
        case 0: return shown_name(volume_display_name(*entry));
        case 1: return wide_name(volume_type_text(*entry));
        case 2: return short_size_text(entry->volume->facts().size_bytes);
        case 3: return short_size_text(entry->volume->facts().free_bytes);
        default: return {};
    }
}

int item_list_view::cell_icon(const list_row& row) {
    if (policy_.explorer_words && state_.layout() != list_layout::partitions && types_)
        return types_->icon(row.name, row.kind);
    return static_cast<int>(row.kind);
}

namespace {

// The share of a volume in use, in thousandths; none when its size is unknown.
std::optional<int> used_thousandths(const volume_facts& facts) {
    if (facts.size_bytes == 0 || facts.free_bytes > facts.size_bytes) return std::nullopt;
    const long double used = static_cast<long double>(facts.size_bytes - facts.free_bytes);
    return static_cast<int>(used * 1000 / static_cast<long double>(facts.size_bytes));
}

// Explorer's bar: a frame with the used part filled, red when nearly full.
void draw_bar(HDC dc, RECT bar, int thousandths) {
    kit::brush_handle edge(CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
    FrameRect(dc, &bar, edge.get());
    InflateRect(&bar, -1, -1);
    RECT used = bar;
    used.right = bar.left + static_cast<int>(static_cast<long long>(bar.right - bar.left) * thousandths / 1000);
    kit::brush_handle fill(CreateSolidBrush(thousandths >= 900 ? RGB(218, 38, 38) : RGB(38, 160, 218)));
    FillRect(dc, &used, fill.get());
    RECT rest{used.right, bar.top, bar.right, bar.bottom};
    FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
}

}  // namespace

bool item_list_view::shows_usage_bars() const {
    return policy_.explorer_words && state_.layout() == list_layout::partitions &&
           (GetWindowLongPtrW(frame_.item_list, GWL_STYLE) & LVS_TYPEMASK) == LVS_ICON;
}

LRESULT item_list_view::draw_usage_bar(NMLVCUSTOMDRAW& draw) {
    const list_row* row = rows_.find(static_cast<std::intptr_t>(draw.nmcd.lItemlParam));
    const volume_entry* entry = row ? volumes_.find(row->partition_index) : nullptr;
    if (!entry || !entry->volume || !shows_usage_bars()) return CDRF_DODEFAULT;
    const std::optional<int> used = used_thousandths(entry->volume->facts());
    RECT icon{};
    icon.left = LVIR_ICON;
    if (!used || !SendMessageW(frame_.item_list, LVM_GETITEMRECT, draw.nmcd.dwItemSpec, reinterpret_cast<LPARAM>(&icon)))
        return CDRF_DODEFAULT;
    // Under the picture, across its cell.
    const RECT bar{icon.left + 4, icon.bottom - 7, icon.right - 4, icon.bottom - 1};
    if (bar.right - bar.left > 4) draw_bar(draw.nmcd.hdc, bar, *used);
    return CDRF_DODEFAULT;
}

LRESULT item_list_view::on_info_tip(NMHDR& header) {
    // Both forms carry the row and the buffer at the same places; only the text's width differs.
    auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
    if (!policy_.explorer_words || state_.layout() != list_layout::partitions || tip.iSubItem != 0 || !tip.pszText ||
        tip.cchTextMax <= 0)
        return 0;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = tip.iItem;
    if (!SendMessageW(frame_.item_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    const list_row* row = rows_.find(item.lParam);
    if (!row) return 0;
    if (header.code == LVN_GETINFOTIPA) {
        lstrcpynA(reinterpret_cast<char*>(tip.pszText), row->name.c_str(), tip.cchTextMax);
        return 0;
    }
    const std::wstring text = wide_of(row->name, CP_ACP);
    lstrcpynW(tip.pszText, text.c_str(), tip.cchTextMax);
    return 0;
}
