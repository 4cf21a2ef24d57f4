// wide_text: MultiByteToWideChar and WideCharToMultiByte on whole texts.
#include "base/wide_text.h"

#include <windows.h>

#include "base/utf8_text.h"

std::wstring wide_of(std::string_view text, unsigned code_page) {
    // Windows treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The first call only measures. The length is passed explicitly, so the text needs no
    // terminator and NULs inside it are converted like other characters.
    const int size = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string bytes_of(std::wstring_view text, unsigned code_page) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The last two arguments must be null for CP_UTF8, which accepts no default character.
    WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string utf8_of(std::wstring_view text) { return bytes_of(text, CP_UTF8); }

// Windows has no direct conversion between two code pages, so the text passes through UTF-16.
std::string utf8_of_ansi(std::string_view bytes) { return utf8_of(wide_of(bytes, CP_ACP)); }

// A lone byte 0xE9 is a UTF-8 lead byte with nothing after it, so such a name is read in the ANSI
// code page. Plain ASCII passes as UTF-8.
std::wstring wide_name(std::string_view name) { return wide_of(name, is_utf8(name) ? CP_UTF8 : CP_ACP); }
