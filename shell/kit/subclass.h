// kit subclass: replaces a window's procedure and keeps the previous one to call and restore.
#pragma once
#include <windows.h>

#include <utility>

namespace kit {

class window_subclass {
public:
    window_subclass() noexcept = default;
    ~window_subclass() { restore(); }
    window_subclass(const window_subclass&) = delete;
    window_subclass& operator=(const window_subclass&) = delete;
    window_subclass(window_subclass&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), previous_(std::exchange(other.previous_, nullptr))
    {
    }
    window_subclass& operator=(window_subclass&& other) noexcept;

    // Puts `procedure` in front of the window's own; false (and nothing changed) on failure.
    bool attach(HWND window, WNDPROC procedure) noexcept;

    // Gives the window its previous procedure back, if it still exists.
    void restore() noexcept;

    HWND window() const noexcept { return window_; }
    WNDPROC previous() const noexcept { return previous_; }

    LRESULT call_previous(UINT id, WPARAM wparam, LPARAM lparam) const noexcept
    {
        return CallWindowProcA(previous_, window_, id, wparam, lparam);
    }

private:
    HWND window_ = nullptr;
    WNDPROC previous_ = nullptr;
};

}  // namespace kit
