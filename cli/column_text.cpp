// column_text: rows of cells laid out in aligned columns.
#include "cli/column_text.h"

#include <algorithm>

#include "cli/display_width.h"

namespace {

constexpr std::size_t gap = 2;
// Cells are kept in chunks of this size rather than one string that doubles.
constexpr std::size_t chunk_size = 1 << 20;

// A cell as kept: its length and its width, each in 7-bit groups (one byte
// for most cells), then its bytes.
void append_number(std::string& out, std::size_t n) {
    for (; n >= 0x80; n >>= 7) out += static_cast<char>(0x80 | (n & 0x7F));
    out += static_cast<char>(n);
}

std::size_t read_number(const std::string& in, std::size_t& at) {
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        n |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return n;
    }
}

}  // namespace

column_text::column_text(std::vector<column_alignment> columns)
    : columns_(std::move(columns)), widths_(columns_.size(), 0) {}

void column_text::append_cell(std::string_view cell, std::size_t width) {
    const std::size_t need = 2 * sizeof(std::size_t) + cell.size();
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < need) {
        chunks_.emplace_back();
        chunks_.back().reserve(std::max(chunk_size, need));
    }
    std::string& chunk = chunks_.back();
    append_number(chunk, cell.size());
    append_number(chunk, width);
    chunk.append(cell);
}

void column_text::add_row(const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::string_view cell = c < cells.size() ? std::string_view(cells[c]) : std::string_view();
        const std::size_t width = display_width(cell);
        if (!dropped_) {
            append_cell(cell, width);
            kept_ += cell.size();
        }
        widths_[c] = std::max(widths_[c], width);
    }
    ++rows_;
    if (!dropped_ && kept_ > keep_limit_) {
        dropped_ = true;
        chunks_.clear();
        chunks_.shrink_to_fit();
    }
}

void column_text::fit(std::size_t line_width, std::size_t cut_column) {
    line_width_ = line_width;
    cut_column_ = cut_column;
}

std::vector<std::size_t> column_text::column_widths() const {
    std::vector<std::size_t> widths = widths_;
    if (line_width_ > 0 && cut_column_ < widths.size()) {
        std::size_t others = 0;
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (c != cut_column_) others += widths[c] + gap;
        const std::size_t room = line_width_ > others ? line_width_ - others : 0;
        widths[cut_column_] = std::min(widths[cut_column_], std::max(room, min_cut_width));
    }
    return widths;
}

void column_text::lay_out(std::string_view cell, std::size_t width, std::size_t column,
                          const std::vector<std::size_t>& widths, std::string& out) const {
    std::string cut;
    if (column == cut_column_ && line_width_ > 0 && width > widths[column]) {
        cut = cut_to_width(cell, widths[column]);
        cell = cut;
        width = display_width(cell);
    }
    const std::size_t pad = widths[column] - width;
    const bool last = column + 1 == columns_.size();
    if (column > 0) out.append(gap, ' ');
    if (columns_[column] == column_alignment::right) out.append(pad, ' ');
    out += cell;
    if (columns_[column] == column_alignment::left && !last) out.append(pad, ' ');
    if (last) out += '\n';
}

void column_text::write_row(const std::vector<std::string>& cells, std::string& out) const {
    const std::vector<std::size_t> widths = column_widths();
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::string_view cell = c < cells.size() ? std::string_view(cells[c]) : std::string_view();
        lay_out(cell, display_width(cell), c, widths, out);
    }
}

void column_text::write(const std::function<void(const std::string&)>& out, std::size_t piece_size) const {
    const std::vector<std::size_t> widths = column_widths();
    std::string piece;
    std::size_t column = 0;
    for (const std::string& chunk : chunks_) {
        for (std::size_t at = 0; at < chunk.size();) {
            const std::size_t length = read_number(chunk, at);
            const std::size_t width = read_number(chunk, at);
            lay_out(std::string_view(chunk.data() + at, length), width, column, widths, piece);
            at += length;
            if (++column < columns_.size()) continue;
            column = 0;
            if (piece.size() >= piece_size) {
                out(piece);
                piece.clear();
            }
        }
    }
    if (!piece.empty()) out(piece);
}

std::string column_text::text() const {
    std::string all;
    write([&](const std::string& piece) { all += piece; });
    return all;
}
