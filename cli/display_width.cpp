// display_width: how many terminal columns UTF-8 text takes.
#include "cli/display_width.h"

#include <cstdint>
#include <optional>

namespace {

struct code_range {
    std::uint32_t first;
    std::uint32_t last;
};

// The wide East Asian blocks and the emoji that terminals draw two columns wide.
constexpr code_range wide_ranges[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks, zero-width spaces and joiners, variation selectors.
constexpr code_range zero_width_ranges[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

template <std::size_t n>
bool in(const code_range (&ranges)[n], std::uint32_t c) {
    for (const code_range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character at the start of text and its length; length 0 when the first
// byte starts none (overlong forms and surrogates included).
std::size_t decode(std::string_view text, std::uint32_t& code) {
    if (text.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t low = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(b(i))) return 0;
        code = code << 6 | (b(i) & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Columns of the character or stray byte at the start of text; its length in step.
std::size_t columns_at(std::string_view text, std::size_t& step) {
    // Below U+0300 nothing is wide or of no width.
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) {
        step = 1;
        return 1;
    }
    std::uint32_t code = 0;
    step = decode(text, code);
    if (step == 0) {
        step = 1;
        return 1;
    }
    if (in(zero_width_ranges, code)) return 0;
    return in(wide_ranges, code) ? 2 : 1;
}

constexpr std::string_view ellipsis = "...";

// The text when it fits, or as much of the ellipsis as does when nothing else
// would; none when a cut is due, with the columns left beside the ellipsis in room.
std::optional<std::string> needs_no_cut(std::string_view text, std::size_t width, std::size_t& room) {
    if (display_width(text) <= width) return std::string(text);
    if (width < ellipsis.size()) return std::string(ellipsis.substr(0, width));
    room = width - ellipsis.size();
    return std::nullopt;
}

}  // namespace

std::size_t utf8_character_length(std::string_view text) {
    std::uint32_t code = 0;
    return decode(text, code);
}

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0, step = 0; i < text.size(); i += step) width += columns_at(text.substr(i), step);
    return width;
}

std::string cut_to_width(std::string_view text, std::size_t width) {
    std::size_t room = 0;
    if (auto whole = needs_no_cut(text, width, room)) return *whole;
    std::size_t used = 0;
    std::size_t end = 0;
    for (std::size_t step = 0; end < text.size(); end += step) {
        const std::size_t columns = columns_at(text.substr(end), step);
        if (used + columns > room) break;
        used += columns;
    }
    // Marks that belong to the last character kept stay with it.
    for (std::size_t step = 0; end < text.size() && columns_at(text.substr(end), step) == 0; end += step) {}
    return std::string(text.substr(0, end)) + std::string(ellipsis);
}

std::string keep_end_within(std::string_view text, std::size_t width) {
    std::size_t room = 0;
    if (auto whole = needs_no_cut(text, width, room)) return *whole;
    // The first character boundary from which the rest fits.
    for (std::size_t i = 0, step = 0; i < text.size(); i += step) {
        columns_at(text.substr(i), step);
        const std::string_view rest = text.substr(i + step);
        if (display_width(rest) <= room) return std::string(ellipsis) + std::string(rest);
    }
    return std::string(ellipsis);
}
