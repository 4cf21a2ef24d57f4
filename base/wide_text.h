// wide_text: text between bytes and the UTF-16 of the wide calls. Windows only.
#pragma once
#include <string>
#include <string_view>

// The bytes read in `code_page` (CP_UTF8, CP_ACP, ...); empty when they cannot be.
std::wstring wide_of(std::string_view text, unsigned code_page);
// The UTF-16 text in `code_page`; empty when it cannot be.
std::string bytes_of(std::wstring_view text, unsigned code_page);
std::string utf8_of(std::wstring_view text);
// The UTF-16 of a name from a volume as modern mode shows it; of a name that
// is not UTF-8, as the code page reads it.
std::wstring wide_name(std::string_view name);
// The bytes as the ANSI calls read them, in UTF-8.
std::string utf8_of_ansi(std::string_view bytes);
