// The console tool's backslash escapes.
#include "cli/escapes.h"

#include <algorithm>

#include "cli/display_width.h"

namespace {

// Turns raw names and messages into printable backslash forms, and turns the listing's form back
// into bytes. listed_name, terminal_line and terminal_lines walk text one UTF-8 character at a
// time through listed_as_bytes and share append_byte_escape; tsv_field has its own plain byte
// mapping. item_argument undoes listed_name, so the two must change together: a backslash that
// listed_name leaves single has to read as plain there. Nothing is kept between calls.
constexpr char hex_digits[] = "0123456789abcdef";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A \xHH escape starts at text[at]: a backslash, 'x' and two hex digits.
bool byte_escape_at(std::string_view text, std::size_t at) {
    // The length test comes first because the later tests index up to at + 3: "\x0a" holds 4
    // bytes, so at 0 passes with 3 < 4.
    return at + 3 < text.size() && text[at] == '\\' && text[at + 1] == 'x' && hex_value(text[at + 2]) >= 0 &&
           hex_value(text[at + 3]) >= 0;
}

void append_byte_escape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 0x0F];
}

// C0 and C1 controls and DEL: bytes and characters a terminal acts on.
bool is_control(std::string_view character) {
    // Needs a non-empty character, whole as utf8_character_length measured it. U+0080 to U+009F
    // are C2 80 to C2 9F in UTF-8, so the second byte decides: U+00A0 (C2 A0) passes as text.
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
    return lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

}  // namespace

std::string tsv_field(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c; break;
        }
    }
    return out;
}

namespace {

// Whether the character at name[at] is listed as \xHH escapes; its length in step.
bool listed_as_bytes(std::string_view name, std::size_t at, std::size_t& step) {
    // A stray byte counts as a step of 1, never 0, so that the callers' loops go on.
    step = utf8_character_length(name.substr(at));
    if (step == 0) {
        step = 1;
        return true;
    }
    return is_control(name.substr(at, step));
}

}  // namespace

std::string listed_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0, step = 0; i < name.size(); i += step) {
        if (name[i] == '\\') {
            // Doubled when what follows in the listing would join it into an escape.
            std::size_t next_step = 0;
            // "C:\Windows" keeps its single backslash. A name holding the four characters \x41 is
            // listed as \\x41, or item_argument would read it back as "A". A backslash before a
            // control byte is doubled too, since that byte's own escape starts with one.
            const bool joins = i + 1 < name.size() && (name[i + 1] == '\\' || byte_escape_at(name, i) ||
                                                       listed_as_bytes(name, i + 1, next_step));
            out += joins ? "\\\\" : "\\";
            step = 1;
            continue;
        }
        if (listed_as_bytes(name, i, step)) {
            // Each byte gets its own escape: U+0085 becomes \xc2\x85.
            for (std::size_t k = 0; k < step; ++k) append_byte_escape(out, static_cast<unsigned char>(name[i + k]));
            continue;
        }
        out.append(name.substr(i, step));
    }
    return out;
}

namespace {

// Control bytes and bytes that are not UTF-8 as \xHH, all else as it is.
void append_visible(std::string& out, std::string_view text) {
    for (std::size_t i = 0, step = 0; i < text.size(); i += step) {
        if (listed_as_bytes(text, i, step)) {
            for (std::size_t k = 0; k < step; ++k) append_byte_escape(out, static_cast<unsigned char>(text[i + k]));
        } else {
            out.append(text.substr(i, step));
        }
    }
}

}  // namespace

std::string terminal_line(std::string_view text) {
    std::string out;
    append_visible(out, text);
    return out;
}

std::string terminal_lines(std::string_view text) {
    std::string out;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        // Only a carriage return right before a line break goes; one at the end of the text shows
        // as \x0d.
        if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        append_visible(out, line);
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string item_argument(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Both escapes are stepped over whole, so \\x41 gives the four characters \x41 and its
        // second backslash starts no new escape.
        if (byte_escape_at(text, i)) {
            out += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
            i += 4;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            i += 2;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}
