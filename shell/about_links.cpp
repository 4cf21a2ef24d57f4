// about_links: link colours and the shell's "open".
#include "shell/about_links.h"

#include <shellapi.h>

// Turns a link's state into its text colour and reports whether the shell opened a target.
COLORREF link_colour(link_state state) noexcept {
    switch (state) {
        case link_state::opened: return opened_link_colour;
        case link_state::failed: return failed_link_colour;
        case link_state::unvisited: break;
    }
    return unvisited_link_colour;
}

bool open_with_shell(const char* target) noexcept {
    const HINSTANCE result = ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
    // The HINSTANCE is no module handle here, only a number to compare.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
