// hand_cursor: finding and copying a hand cursor.
#include "shell/hand_cursor.h"

std::string help_viewer_path() {
    char folder[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(folder, length) + "\\winhlp32.exe";
}

kit::cursor_handle copy_program_cursor(const std::string& program, UINT cursor_id) noexcept {
    if (program.empty()) return {};
    // Only its resources are wanted: none of its code or imports runs.
    kit::library_handle module(LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return {};
    // A loaded cursor belongs to the module; the copy outlives its release.
    const HCURSOR shared = LoadCursorA(module.get(), MAKEINTRESOURCEA(cursor_id));
    if (!shared) return {};
    return kit::cursor_handle(static_cast<HCURSOR>(CopyIcon(shared)));
}

kit::cursor_handle load_link_cursor() {
    kit::cursor_handle cursor = copy_program_cursor(help_viewer_path(), help_viewer_hand_cursor);
    if (!cursor) {
        // Current systems ship no help viewer with that cursor, but have a hand of their own;
        // without either the pointer would vanish over the links.
        const HCURSOR system_hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));  // IDC_HAND
        if (system_hand) cursor.reset(static_cast<HCURSOR>(CopyIcon(system_hand)));
    }
    return cursor;
}
