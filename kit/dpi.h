// kit dpi: the dots per inch a window is shown at, and pixel sizes drawn for 96
// scaled to it; the program is per-monitor aware (its manifest), so nothing is
// stretched for it and every size it sets itself must follow the screen.
#pragma once
#include <windows.h>

#include "kit/handles.h"

namespace kit {

inline constexpr UINT base_dpi = 96;

// The window's monitor's DPI where the system has one per monitor (Windows 10
// 1607 and later), the screen's otherwise.
UINT dpi_of(HWND window) noexcept;

inline int scaled(int pixels, UINT dpi) noexcept { return MulDiv(pixels, static_cast<int>(dpi), base_dpi); }

// The system's message font (what dialogs and the shell use) at this DPI.
font_handle message_font(UINT dpi);

}  // namespace kit
