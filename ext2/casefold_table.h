// casefold_table: the Unicode data a casefold directory compares names by,
// generated at build time by tools/unicode/make_casefold_table.py.
#pragma once
#include <cstddef>
#include <cstdint>

namespace casefold_table {

// A code point that case folding and canonical decomposition change, and the
// code points it becomes: fold_targets[offset .. offset + length).
struct fold_entry {
    char32_t code;
    std::uint16_t offset;
    std::uint8_t length;
};

// Code points first..last with this canonical combining class (never 0).
struct class_range {
    char32_t first;
    char32_t last;
    std::uint8_t combining_class;
};

// Both sorted by code point.
extern const fold_entry fold_entries[];
extern const std::size_t fold_entry_count;
extern const char32_t fold_targets[];
extern const class_range class_ranges[];
extern const std::size_t class_range_count;

}  // namespace casefold_table
