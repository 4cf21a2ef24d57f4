// error_box: the one modal box through which the program reports an error and asks whether to go on.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

inline constexpr const char* error_box_caption = "Program error!";
inline constexpr const char* error_box_question = "\n\nDo you want to terminate program? (... or, let's limp further)";

// The text as the box shows it: the message and the question after it.
std::string error_box_text(const std::string& message);

// Shows the message owned by `owner` with Yes and No. "Yes" ends the process at once
// with exit code -1; the only clean-up is `before_end`, for work that must not stay
// half done on disk (a copy's unfinished target). "No" (IDNO) returns. With
// `no_by_default` (modern mode) Enter answers No, so that a reflex does not end
// the program.
int error_box(HWND owner, const std::string& message, const std::function<void()>& before_end = {},
              bool no_by_default = false);
