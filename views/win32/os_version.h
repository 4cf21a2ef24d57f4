// os_version: the operating-system check that runs before the first scan.
#pragma once
#include <windows.h>

inline constexpr const char* os_version_unknown_text = "Can't determinate OS version";
inline constexpr const char* os_version_too_old_text =
    "Incompatable OS version. This program for Windows NT 4.0 or higher.";

// GetVersionExA, or a stand-in for it.
using version_query = BOOL(WINAPI*)(OSVERSIONINFOA* info);

// True on Windows NT 4.0 and later. Throws win32::win32_error with
// os_version_unknown_text when the query fails, std::logic_error with
// os_version_too_old_text on any other platform or an older NT.
bool check_os_version(version_query query = GetVersionExA);
