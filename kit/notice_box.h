// notice_box: modern mode's plain message box, for a problem that does not stop the program.
#pragma once
#include <windows.h>

#include <string>

#include "kit/error_box_call.h"

namespace kit {

// The caption of every plain box.
inline constexpr const char* notice_caption = "Fennrook";

// OK and the icon, with notice_caption; the text is UTF-8 where it is valid
// UTF-8, else read in the ANSI code page. Returns once OK is pressed.
void notice_box(HWND owner, const std::string& text, notice_icon icon);

}  // namespace kit
