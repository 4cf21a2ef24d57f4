// column_text: rows of cells laid out in aligned columns.
#include "cli/column_text.h"

#include <algorithm>

column_text::column_text(std::vector<column_alignment> columns) : columns_(std::move(columns)) {}

void column_text::add_row(std::vector<std::string> cells)
{
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

std::string column_text::text() const
{
    std::vector<std::size_t> widths(columns_.size(), 0);
    for (const auto& row : rows_)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());

    std::string out;
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::size_t pad = widths[c] - row[c].size();
            const bool last = c + 1 == row.size();
            if (c > 0)
                line += "  ";
            if (columns_[c] == column_alignment::right)
                line.append(pad, ' ');
            line += row[c];
            if (columns_[c] == column_alignment::left && !last)
                line.append(pad, ' ');
        }
        out += line;
        out += '\n';
    }
    return out;
}
