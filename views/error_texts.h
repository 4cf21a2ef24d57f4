// The sentences in which the views report a failure to the user.
//
// The classic texts here and elsewhere keep the spelling of the program's first
// release on purpose: "occured", "scaning", "creat", "Makeing", "complited",
// "mast", "Incompatable", "determinate". Users and their scripts match them, and
// the tests compare them byte for byte; do not correct them.
#pragma once
#include <optional>
#include <string>

#include "base/error_while_text.h"

namespace win32 {
class win32_error;
}

inline constexpr const char* no_linux_disks_text = "You have not any Linux disks, or program is fool...";
inline constexpr const char* administrator_hint_text = "You must be sure that you have administration privileges.";

// What a drive that cannot be opened shows: nothing for a missing drive (code 2,
// the normal end of the scan), the full text with the administrator hint for
// access denied (code 5), the full text alone otherwise.
std::optional<std::string> drive_open_error_text(const win32::win32_error& error);
