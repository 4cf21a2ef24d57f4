// kit strings: texts of the string table, and the help and tip halves of a command's text.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace kit {

// String `id` of the program's resources, at most max_chars characters; empty when there is none.
std::string load_string(UINT id, int max_chars = 255);
std::wstring load_wide_string(UINT id, int max_chars = 255);

// A command's text is "help\ntip"; a text without a line break is help only.
template <typename Char>
std::basic_string<Char> help_part(std::basic_string_view<Char> text) {
    return std::basic_string<Char>(text.substr(0, text.find(Char('\n'))));
}

template <typename Char>
std::basic_string<Char> tip_part(std::basic_string_view<Char> text) {
    const auto line_break = text.find(Char('\n'));
    return line_break == text.npos ? std::basic_string<Char>() : std::basic_string<Char>(text.substr(line_break + 1));
}

}  // namespace kit
