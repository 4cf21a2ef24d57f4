// column_text: rows of cells laid out in aligned columns.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class column_alignment { left, right };

class column_text {
public:
    explicit column_text(std::vector<column_alignment> columns);

    // One cell per column; missing cells are empty, extra ones dropped.
    void add_row(const std::vector<std::string>& cells);
    bool empty() const noexcept { return rows_ == 0; }

    // Past this many bytes of cells the table keeps none and only measures:
    // its caller then writes the rows again one by one with write_row.
    void keep_at_most(std::size_t bytes) noexcept { keep_limit_ = bytes; }
    bool kept_all() const noexcept { return !dropped_; }
    // One row as text() would lay it out, with the widths of every row added,
    // appended to out.
    void write_row(const std::vector<std::string>& cells, std::string& out) const;

    // Lines at most line_width columns wide: the cells of column cut_column
    // that stand in the way are cut (ending in "..."), though never below
    // min_cut_width columns. Without a call lines are as wide as their cells.
    void fit(std::size_t line_width, std::size_t cut_column);

    // Cells padded to their column's widest, two spaces apart, each row ending
    // in '\n'; the last column carries no trailing padding. Widths are terminal
    // columns (see display_width).
    std::string text() const;
    // The same text, handed out in pieces of about piece_size bytes, so a
    // listing of many rows is never held twice.
    void write(const std::function<void(const std::string&)>& out, std::size_t piece_size = 64 * 1024) const;

    static constexpr std::size_t min_cut_width = 16;

private:
    // Each cell with its width, packed one after another: a listing of
    // hundreds of thousands of rows keeps little more than its characters.
    void append_cell(std::string_view cell, std::size_t width);
    std::vector<std::size_t> column_widths() const;
    // A cell of column laid out in widths, appended to out.
    void lay_out(std::string_view cell, std::size_t width, std::size_t column, const std::vector<std::size_t>& widths,
                 std::string& out) const;

    std::vector<column_alignment> columns_;
    std::vector<std::size_t> widths_;
    std::vector<std::string> chunks_;
    std::size_t rows_ = 0;
    std::size_t kept_ = 0;
    std::size_t keep_limit_ = ~std::size_t{0};
    bool dropped_ = false;
    std::size_t line_width_ = 0;  // 0: no limit
    std::size_t cut_column_ = 0;
};
