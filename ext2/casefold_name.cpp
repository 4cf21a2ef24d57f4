/*
 * Builds the key by which two names are compared without regard to case. The bytes are decoded one
 * code point at a time, each is replaced by its folded and decomposed form, and the combining
 * marks are then sorted over the finished string. One malformed sequence anywhere gives no key at
 * all, while an empty name gives an empty key.
 */
#include "ext2/casefold_name.h"

#include <algorithm>
#include <cstdint>

#include "ext2/casefold_table.h"

namespace {

// The next code point of a strict UTF-8 reading, or none.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
    // Needs at to be inside text. It moves past the sequence only on success: C3 A9 gives 3 << 6 |
    // 0x29 = 0xE9 and moves it by 2.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // The lead byte alone can't rule out every bad form: E0 80 80 passes the loop with code 0,
    // below the 0x800 that three bytes must reach.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    at += length;
    return code;
}

// Hangul syllables decompose by rule: leading consonant, vowel, optional trailing consonant.
constexpr char32_t hangul_first = 0xAC00;
constexpr char32_t hangul_count = 11172;
constexpr char32_t jamo_l = 0x1100, jamo_v = 0x1161, jamo_t = 0x11A7;
constexpr char32_t vowels = 21, trailings = 28;

void append_folded(char32_t c, std::u32string& out) {
    if (c >= hangul_first && c < hangul_first + hangul_count) {
        // 0xD55C has index 10588: 10588 / 588 = 18, the remainder 4 / 28 = 0, and 10588 % 28 = 4,
        // giving 0x1112, 0x1161 and 0x11AB. A trailing remainder of 0 means no trailing consonant.
        const char32_t index = c - hangul_first;
        out += jamo_l + index / (vowels * trailings);
        out += jamo_v + index % (vowels * trailings) / trailings;
        if (index % trailings) out += jamo_t + index % trailings;
        return;
    }
    using casefold_table::fold_entry;
    const fold_entry* end = casefold_table::fold_entries + casefold_table::fold_entry_count;
    const fold_entry* e = std::lower_bound(casefold_table::fold_entries, end, c,
                                           [](const fold_entry& entry, char32_t code) { return entry.code < code; });
    if (e == end || e->code != c) {
        out += c;
        return;
    }
    out.append(casefold_table::fold_targets + e->offset, e->length);
}

}  // namespace

std::uint8_t combining_class(char32_t c) {
    using casefold_table::class_range;
    const class_range* end = casefold_table::class_ranges + casefold_table::class_range_count;
    const class_range* r = std::upper_bound(casefold_table::class_ranges, end, c,
                                            [](char32_t code, const class_range& range) { return code < range.first; });
    if (r == casefold_table::class_ranges) return 0;
    // upper_bound gives the first range starting after c, so the one before it is the candidate; c
    // may still lie in the gap past its end, which counts as class 0.
    --r;
    return c <= r->last ? r->combining_class : 0;
}

std::optional<std::u32string> casefold_key(std::string_view utf8) {
    std::u32string key;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = next_code_point(utf8, at);
        if (!c) return std::nullopt;
        append_folded(*c, key);
    }
    // Canonical order: each run of combining marks sorted by class, stable.
    for (std::size_t begin = 0; begin < key.size();) {
        if (combining_class(key[begin]) == 0) {
            ++begin;
            continue;
        }
        std::size_t end = begin;
        while (end < key.size() && combining_class(key[end]) != 0) ++end;
        // Done after all folding, since marks from a decomposed character can join those that
        // follow it. U+0301 (class 230) before U+0323 (class 220) is swapped; marks of equal class
        // keep their order, which is significant.
        std::stable_sort(key.begin() + static_cast<std::ptrdiff_t>(begin), key.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
        begin = end;
    }
    return key;
}
