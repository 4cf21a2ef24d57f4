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

}  // namespace kit
