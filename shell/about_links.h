// about_links: what became of an About link, the colour that shows it, and opening a link through the shell.
#pragma once
#include <windows.h>

#include <functional>

enum class link_state { unvisited, opened, failed };

inline constexpr COLORREF unvisited_link_colour = RGB(0, 0, 255);
inline constexpr COLORREF opened_link_colour = RGB(128, 0, 128);
inline constexpr COLORREF failed_link_colour = RGB(255, 0, 0);

COLORREF link_colour(link_state state) noexcept;

// Opens a link's target; true when it opened.
using link_opener = std::function<bool(const char* target)>;

// ShellExecute "open", shown normally, with no owner; a result of 32 or less is a failure.
bool open_with_shell(const char* target) noexcept;
