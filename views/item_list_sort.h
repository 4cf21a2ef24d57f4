// item_list_sort: the orders of the item list with their tie-breaks, and the
// sort state that lives across fills.
#pragma once
#include "views/item_list_columns.h"
#include "views/item_list_rows.h"

struct sort_key {
    list_layout layout = list_layout::files;
    int column = 0;
    int direction = 1;  // +1 or -1; multiplies every result, tie-breaks included
    // Modern mode: directories come before the other rows, as in Explorer; the
    // direction turns that round too.
    bool folders_first = false;
    // Modern mode: names compared as shown (compare_shown_names).
    bool shown_names = false;
};

// -1 when a comes first, +1 when b does, 0 for no order. Names run from A to
// Z, but sizes, dates, modes and type ranks from the largest down; each ties
// on the names, and a name ties on the type rank. A column the layout does not
// have gives 0.
int compare_rows(const list_row& a, const list_row& b, const sort_key& key);

// The list's state across fills, as the frame keeps it for the views.
struct list_state {
    bool list_shows_files = true;
    // A search's results are shown, with their folder column.
    bool list_shows_found = false;
    int sort_column = 0;
    int sort_direction = 1;
    bool last_shown_root = true;

    // Going from the root to a directory keeps the column and resets the
    // direction; going back to the root resets both.
    void begin_showing(bool is_root) noexcept;
    // The stored half of sort_list.
    void sort_by(int column, int direction) noexcept {
        sort_column = column;
        sort_direction = direction;
    }
    // A click on the column of the last sort reverses it; any other column starts at +1.
    void click_column(int column) noexcept;

    list_layout layout() const noexcept {
        if (list_shows_found) return list_layout::found;
        return list_shows_files ? list_layout::files : list_layout::partitions;
    }
    sort_key key() const noexcept { return {layout(), sort_column, sort_direction}; }
};

// The arrange commands: by Name, Type, Size and Date, always with direction +1.
enum class arrange_by { name, type, size, date };

// The column that an arrange command sorts in the current layout.
int arrange_column(arrange_by by, list_layout layout) noexcept;
