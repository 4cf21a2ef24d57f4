// folder_browser: the shell's folder browser, asked for the target folder of a copy.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

// SHBrowseForFolder owned by `owner`, rooted at the desktop, file-system folders
// only; the chosen folder's path, or nothing when the user cancels or the choice
// has no path.
std::optional<std::string> browse_for_folder(HWND owner);
