// modern_copy_questions: what a modern copy asks the user, in plain sentences that
// name the file and say what each answer does, under the program's own caption.
// Classic copies keep their own texts; these are used in modern mode only.
#pragma once
#include <windows.h>

#include <string>

#include "copy/copy_dialog.h"

namespace modern_copy {

// The overwrite prompt's text: the file's name and folder, both files' sizes and
// times where they can be read, and what each of the five buttons does.
std::wstring overwrite_text(const std::string& target_path, const copied_file_facts& source);

// The full-disk question, from the engine's text of the failed write: IDRETRY or
// IDCANCEL. Retry is the default, since Cancel gives up the file.
int ask_retry(HWND owner, const std::string& failure_text);

// Whether a copy that is not finished stops: true for Yes. No, which goes on, is
// the default button.
bool confirm_cancel(HWND owner, const std::string& target_folder);

// The texts of the two boxes, as they show them.
std::wstring retry_text(const std::string& failure_text);
std::wstring cancel_text(const std::string& target_folder);

}  // namespace modern_copy
