// item_list_columns: the list's two column layouts and the text of each cell.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "views/item_list_rows.h"

class volume_list;

// Which columns the list has: the three of the partitions, the five of a
// directory, or a search's six (a directory's with the folder second).
enum class list_layout { partitions, files, found };

enum class column_alignment { left, right };

struct list_column {
    const char* title;
    column_alignment alignment;
};

// In column order; a column's index is also its slot in the saved widths.
std::span<const list_column> list_columns(list_layout layout) noexcept;

// Cell texts for the control's text requests. Names, kind names and type
// names are the rows' and the tables' own; a formatted text (size, date,
// attributes) stays valid for the next two requests, which is as long as the
// list control may keep a text it was handed.
class list_cell_texts {
public:
    // Empty for a column the layout does not have.
    const char* text(const list_row& row, list_layout layout, int column, const volume_list& volumes);

private:
    const char* formatted(std::string text);

    std::array<std::string, 3> formatted_;
    std::size_t next_ = 0;
};

// The list's title strip for the item whose path (item_path) is given.
std::string contents_title(const std::string& path);
