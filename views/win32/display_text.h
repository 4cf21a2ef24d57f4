// display_text: names from a volume on the window's controls, as the mode wants
// them. Classic mode hands the bytes to the ANSI calls, which read them in the
// system's code page. Modern mode hands the wide calls UTF-16: a name that is
// UTF-8 reads right whatever the code page is; one that is not is read in the
// code page, as the ANSI calls read it.
#pragma once
#include <windows.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "views/view_policy.h"
#include "base/wide_text.h"

// A name as modern mode shows it: wide_name, with each character that turns the
// direction of the text around (which can make "report\u202Etxt.bat" read as
// "reporttab.txt") shown as its code, "[U+202E]".
std::wstring shown_name(std::string_view name);
// The same for a text made already.
std::wstring with_direction_marks_shown(const std::wstring& text);

// A text holding names between '/' (an item path, a title with a path in it),
// each name taken by itself as wide_name takes it: no name holds a '/', so one
// name in another encoding does not spoil the rest.
std::wstring wide_path_text(std::string_view text);

// A window's text from such a text (a name, a path, a title): SetWindowTextA with
// the bytes in classic mode, SetWindowTextW with wide_path_text in modern mode.
void set_display_text(HWND window, const std::string& text, const view_policy& policy);

// The UTF-16 answers to a control's wide text requests. Each stays valid for the
// next two answers, as long as the list control may keep a text it was handed.
class wide_answers {
public:
    // A name: wide_name in modern mode; its bytes in the code page in classic
    // mode, as the control reads an ANSI answer.
    const wchar_t* name(std::string_view name, const view_policy& policy);
    // One of the program's own texts, made by the ANSI calls in the code page.
    const wchar_t* own_text(std::string_view text);
    // A text made in UTF-16 (a number in the user's format).
    const wchar_t* keep(std::wstring text);

private:

    std::array<std::wstring, 3> answers_;
    std::size_t next_ = 0;
};
