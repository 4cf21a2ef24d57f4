// error_box_call: the program's error box as the layers below the shell are handed it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace kit {

// Shows `text` in the error box owned by `owner` and returns only if the user chose
// to go on. When the user chooses to end the program, `before_end` (if any) runs
// first and the process then ends at once.
using error_box_call =
    std::function<void(HWND owner, const std::string& text, const std::function<void()>& before_end)>;

// The icon of a plain box.
enum class notice_icon { warning, information };

// Shows `text` (UTF-8) in a plain box with OK owned by `owner`: a problem that
// does not stop the program, told in modern mode.
using notice_call = std::function<void(HWND owner, const std::string& text, notice_icon icon)>;

}  // namespace kit
