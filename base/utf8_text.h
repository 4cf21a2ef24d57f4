// is_utf8 and names read by it: the test by which modern mode tells a UTF-8 name
// from one in some other encoding, and the reading of text that mixes both.
#pragma once
#include <functional>
#include <string>
#include <string_view>

// Well-formed in the strict sense: no overlong forms, no surrogates (U+D800 to
// U+DFFF), nothing above U+10FFFF, no sequence cut short. NUL bytes count as
// well-formed.
bool is_utf8(std::string_view bytes) noexcept;

// Reads, as UTF-8, bytes that are not UTF-8 (in the ANSI code page on Windows).
using ansi_reader = std::function<std::string(const std::string&)>;

// A UTF-8 name as it stands; otherwise its text as utf8_of_ansi reads it.
std::string utf8_name(const std::string& name, const ansi_reader& utf8_of_ansi);
// Each part between any of the `separators` (which stay where they are) as
// utf8_name takes a name: a path whose names are in different encodings.
std::string utf8_parts(const std::string& text, std::string_view separators, const ansi_reader& utf8_of_ansi);
