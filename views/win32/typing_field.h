// typing_field: what the toolbar's typing fields (the search box, the folder
// box's path) share: their text, the focus with the text selected, and the keys
// around the typing.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

std::wstring field_text(HWND field);
void focus_field(HWND field);

// The keys of a typing field: the window's own keys taken with the character
// and Alt's release that follow them, Enter and Esc given to the field's owner.
class field_keys {
public:
    struct actions {
        // The window's key, pressed in the field; true when it took it.
        std::function<bool(WPARAM key, bool alt)> window_key;
        std::function<void()> enter;
        std::function<void()> escape;
    };
    // True when the message was taken (its result is 0); the field's own
    // procedure has the others.
    bool take(UINT id, WPARAM wparam, LPARAM lparam, const actions& act);

private:
    bool eat_char_ = false;
    bool eat_alt_release_ = false;
};
