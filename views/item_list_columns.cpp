// item_list_columns: column layouts and cell texts of the item list.
#include "views/item_list_columns.h"

#include "disk/partition.h"
#include "volume/mounted_volume.h"
#include "views/attributes_text.h"
#include "views/date_text.h"
#include "views/size_text.h"
#include "views/volume_list.h"

namespace {

// A column's index ties three places together: this table, the switch in list_cell_texts::text and
// partition_orders in the sort code. A column added or moved here has to change in all of them.
constexpr list_column partition_columns[] = {
    {"Name", column_alignment::left},
    {"Type", column_alignment::left},
    {"Size", column_alignment::right},
};

constexpr list_column file_columns[] = {
    {"Name", column_alignment::left},     {"Size", column_alignment::right},       {"Type", column_alignment::left},
    {"Modified", column_alignment::left}, {"Attributes", column_alignment::right},
};

// Past Folder, each column is the one of file_columns with its index raised by one; text() relies
// on that shift.
constexpr list_column found_columns[] = {
    {"Name", column_alignment::left},     {"Folder", column_alignment::left},
    {"Size", column_alignment::right},    {"Type", column_alignment::left},
    {"Modified", column_alignment::left}, {"Attributes", column_alignment::right},
};

}  // namespace

// The spans view constant tables, so they stay valid for the whole run.
std::span<const list_column> list_columns(list_layout layout) noexcept {
    if (layout == list_layout::partitions) return partition_columns;
    if (layout == list_layout::found) return found_columns;
    return file_columns;
}

const char* list_cell_texts::text(const list_row& row, list_layout layout, int column, const volume_list& volumes) {
    if (layout == list_layout::partitions) {
        switch (column) {
            case 0: return row.name.c_str();
            case 1: {
                // A row whose index finds no volume takes its type from the locked drive, and is
                // empty without one.
                const volume_entry* found = volumes.find(row.partition_index);
                if (found) return found->owner().shown_type().c_str();
                return row.locked ? row.locked->shown_type().c_str() : "";
            }
            case 2: return formatted(megabyte_text(row.size));
            default: return "";
        }
    }
    if (layout == list_layout::found) {
        // The folder is shown without its closing slash, "LABEL/dir/" as "LABEL/dir"; an empty one
        // stays empty.
        if (column == 1) return formatted(row.folder.empty() ? row.folder : row.folder.substr(0, row.folder.size() - 1));
        // The other columns are a directory's, the folder's put aside.
        if (column > 1) --column;
    }
    // Shared by the directory and search layouts. A search's Size, column 2, arrives here as 1 and
    // its Attributes, column 5, as 4, while Name is 0 in both.
    switch (column) {
        case 0: return row.name.c_str();
        case 1: return formatted(size_text(row.size));
        case 2: return kind_name(row.kind);
        case 3: {
            // How far dates reach depends on the mode the row's volume is read in; with no volume
            // at hand the default time_reach applies.
            const volume_entry* found = volumes.find(row.partition_index);
            const mounted_volume* volume = found ? found->volume : nullptr;
            const time_reach reach = volume ? view_policy_for(volume->read_mode()).times : time_reach{};
            return formatted(list_date_text(row.mtime, reach));
        }
        case 4: return formatted(attributes_text(static_cast<std::uint16_t>(row.mode)));
        default: return "";
    }
}

const char* list_cell_texts::formatted(std::string text) {
    // The slots are used in turn: three texts fill 0, 1 and 2, and the fourth overwrites slot 0,
    // which ends the life of the first pointer. A smaller array would shorten the time a text
    // stays valid.
    std::string& slot = formatted_[next_];
    next_ = (next_ + 1) % formatted_.size();
    slot = std::move(text);
    return slot.c_str();
}

std::string contents_title(const std::string& path) { return " Contents of '" + path + "'"; }
