// item_list_cells: the texts and icons of the list's cells as modern mode shows
// them: volumes by name with their free space, files typed and pictured by the
// shell, sizes as Explorer gives them and none for a folder.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "base/wide_text.h"
#include "kit/explorer_sizes.h"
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
    if (mode_ == program_mode::modern && !state_.list_shows_files) return explorer_partition_columns;
    return list_columns(state_.layout());
}

bool item_list_view::is_size_column(int column) const noexcept {
    return column == (state_.list_shows_files ? 1 : 2);
}

std::wstring item_list_view::modern_size_text(const list_row& row) const {
    // Explorer's details give a partition's size in its short form, a file's in kilobytes.
    return row.kind == item_kind::partition ? short_size_text(row.size) : kilobyte_size_text(row.size);
}

std::wstring item_list_view::cell_text(const list_row& row, int column) {
    if (mode_ != program_mode::modern) {
        const char* text = texts_.text(row, state_.layout(), column, volumes_);
        return column == 0 ? wide_texts_.name(text, mode_) : wide_texts_.own_text(text);
    }
    if (!state_.list_shows_files) return volume_cell_text(row, column);
    switch (column) {
        // A folder's own size is its directory's, which reads as its content's.
        case 1: return row.kind == item_kind::directory ? std::wstring() : modern_size_text(row);
        case 2: return types_ ? types_->type_name(row.name, row.kind) : std::wstring();
        default: {
            const char* text = texts_.text(row, state_.layout(), column, volumes_);
            return column == 0 ? shown_name(text) : wide_of(text, CP_ACP);
        }
    }
}

std::wstring item_list_view::volume_cell_text(const list_row& row, int column) const {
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
    if (mode_ == program_mode::modern && state_.list_shows_files && types_) return types_->icon(row.name, row.kind);
    return static_cast<int>(row.kind);
}
