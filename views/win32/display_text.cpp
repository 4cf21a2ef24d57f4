// display_text: the UTF-16 of names, name by name.
#include "views/win32/display_text.h"

#include "base/utf8_text.h"
#include "base/wide_text.h"

#include <cwchar>

namespace {

// The embeddings, overrides and isolates, then the single direction marks. All are single UTF-16
// units outside the surrogate range, so testing one wchar_t at a time neither misses one nor hits
// half of a pair.
bool turns_direction(wchar_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}

}  // namespace

std::wstring with_direction_marks_shown(const std::wstring& text) {
    std::wstring shown;
    shown.reserve(text.size());
    for (wchar_t c : text) {
        if (!turns_direction(c)) {
            shown += c;
            continue;
        }
        // A UTF-16 unit has at most four hex digits, so "[U+202E]" with its NUL takes 9 of the 16.
        wchar_t code[16] = {};
        swprintf(code, 16, L"[U+%04X]", static_cast<unsigned>(c));
        shown += code;
    }
    return shown;
}

std::wstring shown_name(std::string_view name) { return with_direction_marks_shown(wide_name(name)); }

std::wstring wide_path_text(std::string_view text) {
    const ansi_reader code_page = [](const std::string& bytes) { return utf8_of_ansi(bytes); };
    // The direction characters are replaced last, since the test for them works on UTF-16 and not
    // on the bytes.
    return with_direction_marks_shown(wide_of(utf8_parts(std::string(text), "/", code_page), CP_UTF8));
}

void set_display_text(HWND window, const std::string& text, const view_policy& policy) {
    if (!policy.unicode_names)
        SetWindowTextA(window, text.c_str());
    else
        SetWindowTextW(window, wide_path_text(text).c_str());
}

const wchar_t* wide_answers::name(std::string_view name, const view_policy& policy) {
    return keep(policy.unicode_names ? shown_name(name) : wide_of(name, CP_ACP));
}

const wchar_t* wide_answers::own_text(std::string_view text) { return keep(wide_of(text, CP_ACP)); }

// The slots are used in turn, 0, 1, 2, then 0 again, so the fourth answer overwrites the first and
// ends the life of its pointer.
const wchar_t* wide_answers::keep(std::wstring text) {
    std::wstring& slot = answers_[next_];
    next_ = (next_ + 1) % answers_.size();
    slot = std::move(text);
    return slot.c_str();
}
