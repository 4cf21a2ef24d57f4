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

    // Cells padded to their column's widest, two spaces apart, each row ending
    // in '\n'; the last column carries no trailing padding. Widths are in bytes.
    std::string text() const;

private:
    std::vector<column_alignment> columns_;
    std::vector<std::vector<std::string>> rows_;
};
