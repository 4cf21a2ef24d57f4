// kit dialog_template: the header, then menu, class, caption and font as words.
#include "kit/dialog_template.h"

#include <cstring>

namespace kit {
namespace {

void append_text(std::vector<WORD>& words, std::wstring_view text) {
    for (wchar_t c : text) words.push_back(static_cast<WORD>(c));
    words.push_back(0);
}

}  // namespace

std::vector<WORD> empty_dialog_template(DWORD style, short width, short height, std::wstring_view caption) {
    DLGTEMPLATE header{};
    header.style = style | DS_SETFONT;
    header.cx = width;
    header.cy = height;
    std::vector<WORD> words(sizeof header / sizeof(WORD));
    std::memcpy(words.data(), &header, sizeof header);
    words.push_back(0);  // no menu
    words.push_back(0);  // the standard class
    append_text(words, caption);
    words.push_back(8);  // point size
    append_text(words, L"MS Shell Dlg");
    return words;
}

}  // namespace kit
