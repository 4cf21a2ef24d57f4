// hand_cursor: the pointing hand shown over the About box's links, copied from another program's resources.
#pragma once
#include <windows.h>

#include <string>

#include "kit/handles.h"

// The help viewer's hand.
inline constexpr UINT help_viewer_hand_cursor = 106;

// "<Windows directory>\winhlp32.exe"; empty when the directory is not known.
std::string help_viewer_path();

// A copy of cursor `cursor_id` of `program`, which is read as data only and released
// again; empty when the program or its cursor is missing.
kit::cursor_handle copy_program_cursor(const std::string& program, UINT cursor_id) noexcept;

// The help viewer's hand, or a copy of the system's own hand where the help viewer
// has none; empty when neither exists.
kit::cursor_handle load_link_cursor();
