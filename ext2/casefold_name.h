// casefold_name: names as a casefold directory compares them, the way Linux
// compares them under the utf8-12.1 encoding: each name's code points case
// folded (full folding) and canonically decomposed, Hangul syllables too, the
// combining marks put in canonical order; two names match when those are equal.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The compared form of a UTF-8 name; none for bytes that are not UTF-8
// (overlong forms, surrogates and code points past U+10FFFF included), which
// Linux matches byte for byte only.
std::optional<std::u32string> casefold_key(std::string_view utf8);

// The canonical combining class of c; 0 for a code point that starts a character.
std::uint8_t combining_class(char32_t c);
