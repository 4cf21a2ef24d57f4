// column_text: rows of cells laid out in aligned columns.
#include "cli/column_text.h"

#include <algorithm>

#include "cli/display_width.h"

namespace {

constexpr std::size_t gap = 2;

}  // namespace

column_text::column_text(std::vector<column_alignment> columns) : columns_(std::move(columns)) {}

void column_text::add_row(std::vector<std::string> cells) {
    // Missing cells become empty and surplus ones are dropped. text() relies on this when it uses
    // a row's index on widths and columns_.
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

void column_text::fit(std::size_t line_width, std::size_t cut_column) {
    line_width_ = line_width;
    cut_column_ = cut_column;
}

std::string column_text::text() const {
    std::vector<std::size_t> widths(columns_.size(), 0);
    // Widths are those display_width gives, not byte counts, so the padding fits what is shown.
    for (const auto& row : rows_)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], display_width(row[c]));

    // Nothing is cut while line_width_ is 0 or when cut_column_ names no column.
    if (line_width_ > 0 && cut_column_ < widths.size()) {
        std::size_t others = 0;
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (c != cut_column_) others += widths[c] + gap;
        // Guards the unsigned subtraction against wrapping when the other columns already fill the
        // line. With widths 10, 40 and 8, a line of 50 and the middle column cut, the others take
        // 22 and leave 28.
        const std::size_t room = line_width_ > others ? line_width_ - others : 0;
        // A column that already fits keeps its width. min_cut_width wins over the room left, so
        // lines can still run past line_width_ when space is very short.
        widths[cut_column_] = std::min(widths[cut_column_], std::max(room, min_cut_width));
    }

    std::string out;
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string cell = c == cut_column_ && line_width_ > 0 ? cut_to_width(row[c], widths[c]) : row[c];
            // Unsigned, so no cell may be wider than its column here: an uncut one was measured
            // above, and a cut one relies on cut_to_width keeping to the width given.
            const std::size_t pad = widths[c] - display_width(cell);
            const bool last = c + 1 == row.size();
            if (c > 0) line.append(gap, ' ');
            if (columns_[c] == column_alignment::right) line.append(pad, ' ');
            line += cell;
            // A left-aligned last cell gets no padding, which would only add trailing spaces.
            if (columns_[c] == column_alignment::left && !last) line.append(pad, ' ');
        }
        out += line;
        out += '\n';
    }
    return out;
}
