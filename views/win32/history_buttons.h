// history_buttons: modern mode's Back and Forward buttons at the start of the
// toolbar, before the folder box, which moves along to make room.
#pragma once
#include <windows.h>

// Adds the buttons (ID_GO_BACK, ID_GO_FORWARD, disabled until the history has a
// step) with their pictures from the bitmap IDB_HISTORY_BUTTONS; false when the
// toolbar keeps no image list to add them to.
bool add_history_buttons(HWND toolbar, HWND folder_box);
