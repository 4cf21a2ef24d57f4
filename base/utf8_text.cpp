// is_utf8: the well-formed byte sequences of UTF-8, lead byte by lead byte; and
// texts read name by name.
#include "base/utf8_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool is_continuation(std::uint8_t byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace

bool is_utf8(std::string_view bytes) noexcept {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The range of the second byte narrows where a lead byte would
        // otherwise start an overlong form, a surrogate or a code point past U+10FFFF.
        std::size_t length = 0;
        std::uint8_t second_low = 0x80;
        std::uint8_t second_high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) second_low = 0xA0;
            if (lead == 0xED) second_high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) second_low = 0x90;
            if (lead == 0xF4) second_high = 0x8F;
        } else {
            return false;
        }
        if (size - i < length) return false;
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        if (second < second_low || second > second_high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if (!is_continuation(static_cast<std::uint8_t>(bytes[i + k]))) return false;
        i += length;
    }
    return true;
}

std::string utf8_name(const std::string& name, const ansi_reader& utf8_of_ansi) {
    return is_utf8(name) ? name : utf8_of_ansi(name);
}

std::string utf8_parts(const std::string& text, std::string_view separators, const ansi_reader& utf8_of_ansi) {
    std::string utf8;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        utf8 += utf8_name(text.substr(start, end - start), utf8_of_ansi);
        if (end == text.size()) return utf8;
        utf8 += text[end];
        start = end + 1;
    }
}
