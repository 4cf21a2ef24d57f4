// display_width: how many terminal columns UTF-8 text takes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Columns of text on a terminal: one per character, two for the wide East
// Asian ones, none for combining marks; a byte that is not part of a UTF-8
// character takes one, as the replacement character terminals show for it.
std::size_t display_width(std::string_view text);

// The text cut to at most width columns at a character boundary, ending in
// "..." when anything was cut.
std::string cut_to_width(std::string_view text, std::size_t width);

// The length of the well-formed UTF-8 character at the start of text, or 0
// when its first byte does not start one.
std::size_t utf8_character_length(std::string_view text);

// The end of the text within at most width columns, starting with "..." when
// anything was cut.
std::string keep_end_within(std::string_view text, std::size_t width);
