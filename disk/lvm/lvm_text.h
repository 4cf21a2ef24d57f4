// lvm_text: LVM2's metadata text, as sections of `key = value` lines and
// nested sections; values are strings, numbers and lists of them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct lvm_value {
    enum class kind { number, real, string, list };
    kind type = kind::number;
    std::int64_t number = 0;
    std::string text;  // a string's bytes, or a real number as written
    std::vector<lvm_value> items;
};

struct lvm_section {
    std::string name;
    std::vector<std::pair<std::string, lvm_value>> values;
    std::vector<lvm_section> sections;

    // The first of that name, or none.
    const lvm_value* value(std::string_view key) const noexcept;
    const lvm_section* section(std::string_view key) const noexcept;
};

// The whole text as the unnamed root section. A NUL ends the text, as the
// metadata area stores one after it. Throws lvm_error naming the line where
// reading stopped.
lvm_section parse_lvm_text(std::string_view text);
