/*
 * Parses LVM2 metadata text into a tree of sections by recursive descent, in one pass with a
 * single character of lookahead. read_body collects the entries of a section and calls itself for
 * each nested one, while the value readers handle strings, numbers and lists. The readers share
 * the position and the line count, so whatever steps over a newline must also count it for the
 * error messages. Any syntax error throws, and no partial tree is returned.
 */
#include "disk/lvm/lvm_text.h"

#include <limits>

#include "disk/lvm/lvm_error.h"

namespace {

// Metadata nests five deep (VG, volumes, volume, segment); more is damage,
// and a bound keeps hostile text from exhausting the stack.
constexpr int max_depth = 16;

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '+';
}

// Holds a view of the text, not a copy, so the text must outlive the reader.
class text_reader {
public:
    explicit text_reader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    // read_body stops at the end of the text or at a closing brace. At the top level no section is
    // open, so a brace there is an error.
    lvm_section root() {
        lvm_section section;
        read_body(section, 0);
        if (at_end()) return section;
        fail("a '}' without its section");
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw lvm_error("LVM metadata text can't be read: " + what + " at line " + std::to_string(line_));
    }

    bool at_end() {
        skip_space();
        return pos_ >= text_.size();
    }

    // NUL can stand for the end because the constructor cuts the text at the first one.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void skip_space() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    std::string read_name() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        if (pos_ == start) fail("a name expected");
        return std::string(text_.substr(start, pos_ - start));
    }

    // Entries up to the closing brace, which the caller takes.
    void read_body(lvm_section& section, int depth) {
        for (;;) {
            skip_space();
            if (pos_ >= text_.size() || peek() == '}') return;
            std::string name = read_name();
            skip_space();
            if (peek() == '{') {
                // The root is depth 0, so sections may go down to depth 15 and one more throws.
                if (depth + 1 >= max_depth) fail("sections nested too deep");
                ++pos_;
                lvm_section child;
                child.name = std::move(name);
                read_body(child, depth + 1);
                // Anything but a brace here means that the text ended inside the section.
                if (peek() != '}') fail("section '" + child.name + "' not closed");
                ++pos_;
                section.sections.push_back(std::move(child));
            } else if (peek() == '=') {
                ++pos_;
                skip_space();
                // Repeated names are all kept in order; lookups return the first.
                section.values.emplace_back(std::move(name), read_value(true));
            } else {
                fail("'=' or '{' expected after '" + name + "'");
            }
        }
    }

    // list_allowed is false for the items of a list, so a nested '[' ends in the error below.
    lvm_value read_value(bool list_allowed) {
        const char c = peek();
        if (c == '"') return read_string();
        if (c == '[' && list_allowed) return read_list();
        if (c == '-' || (c >= '0' && c <= '9')) return read_number();
        fail("a value expected");
    }

    lvm_value read_string() {
        lvm_value value;
        value.type = lvm_value::kind::string;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size()) fail("string not closed");
            char c = text_[pos_++];
            if (c == '"') return value;
            if (c == '\n') ++line_;
            // A backslash makes the next character literal, whichever it is: an escaped quote does
            // not end the string, and \n gives the letter n.
            if (c == '\\') {
                if (pos_ >= text_.size()) fail("string not closed");
                c = text_[pos_++];
                if (c == '\n') ++line_;
            }
            value.text += c;
        }
    }

    lvm_value read_number() {
        lvm_value value;
        const std::size_t start = pos_;
        const bool negative = peek() == '-';
        if (negative) ++pos_;
        std::uint64_t magnitude = 0;
        const std::size_t digits = pos_;
        constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            const auto digit = static_cast<std::uint64_t>(text_[pos_++] - '0');
            // Tests before multiplying, so magnitude never passes 9223372036854775807. From
            // 922337203685477580, a further 7 is accepted and an 8 is refused.
            if (magnitude > (limit - digit) / 10) fail("number too large");
            magnitude = magnitude * 10 + digit;
        }
        if (pos_ == digits) fail("a number expected");
        // A real number is kept as written, sign included, and its number field stays 0. Digits
        // after the point may be absent.
        if (peek() == '.') {
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            value.type = lvm_value::kind::real;
            value.text = std::string(text_.substr(start, pos_ - start));
            return value;
        }
        // magnitude fits a signed 64-bit integer, so negating it can't overflow; the lowest value,
        // -9223372036854775808, is refused above as too large.
        value.number = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return value;
    }

    // Lists hold strings and numbers, never lists.
    lvm_value read_list() {
        lvm_value value;
        value.type = lvm_value::kind::list;
        ++pos_;
        skip_space();
        // An empty list is taken here, since the loop below requires an item each time. For the
        // same reason a comma before the closing bracket is an error.
        if (peek() == ']') {
            ++pos_;
            return value;
        }
        for (;;) {
            skip_space();
            value.items.push_back(read_value(false));
            skip_space();
            if (peek() == ']') {
                ++pos_;
                return value;
            }
            if (peek() != ',') fail("',' or ']' expected in a list");
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
};

}  // namespace

// Searches this section only, not nested ones. The pointer leads into the section and holds as
// long as its values are not changed.
const lvm_value* lvm_section::value(std::string_view key) const noexcept {
    for (const auto& [name, v] : values)
        if (name == key) return &v;
    return nullptr;
}

const lvm_section* lvm_section::section(std::string_view key) const noexcept {
    for (const lvm_section& s : sections)
        if (s.name == key) return &s;
    return nullptr;
}

// The tree owns copies of its strings, so text need not outlive this call.
lvm_section parse_lvm_text(std::string_view text) { return text_reader(text).root(); }
