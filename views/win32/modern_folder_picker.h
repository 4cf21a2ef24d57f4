// modern_folder_picker: Copy to's target in modern mode, chosen in the system's
// folder dialog (path box, New Folder), which opens where the last copy went.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

inline constexpr const wchar_t* copy_target_title = L"Copy to";
inline constexpr const wchar_t* copy_target_button = L"Copy here";

// The chosen folder (UTF-8), or nothing when the user cancels or the choice has
// no file-system path. `start` (UTF-8) is where the dialog opens when it still
// names a folder; otherwise the dialog's own choice.
std::optional<std::string> pick_copy_target(HWND owner, const std::string& start);
