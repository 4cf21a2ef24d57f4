// column_text: rows of cells laid out in aligned columns.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum class column_alignment { left, right };

class column_text {
public:
    explicit column_text(std::vector<column_alignment> columns);

    // One cell per column.
    void add_row(std::vector<std::string> cells);
    bool empty() const noexcept { return rows_.empty(); }

    // Lines at most line_width columns wide: the cells of column cut_column
    // that stand in the way are cut (ending in "..."), though never below
    // min_cut_width columns. Without a call lines are as wide as their cells.
    void fit(std::size_t line_width, std::size_t cut_column);

    // Cells padded to their column's widest, two spaces apart, each row ending
    // in '\n'; the last column carries no trailing padding. Widths are terminal
    // columns (see display_width).
    std::string text() const;

    static constexpr std::size_t min_cut_width = 16;

private:
    std::vector<column_alignment> columns_;
    std::vector<std::vector<std::string>> rows_;
    std::size_t line_width_ = 0;  // 0: no limit
    std::size_t cut_column_ = 0;
};
