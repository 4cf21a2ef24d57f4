// kit subclass: puts our procedure in front of a window's own and hands each of its
// messages to the owner that attached it; the previous procedure is kept to call and restore.
#pragma once
#include <windows.h>

namespace kit {

class window_subclass;

// The object that handles a subclassed window's messages. What it does not keep
// it hands on with subclass.call_previous.
class subclass_owner {
public:
    virtual LRESULT subclass_message(const window_subclass& subclass, UINT id, WPARAM wparam, LPARAM lparam) = 0;

protected:
    ~subclass_owner() = default;
};

class window_subclass {
public:
    window_subclass() noexcept = default;
    ~window_subclass() { restore(); }
    window_subclass(const window_subclass&) = delete;
    window_subclass& operator=(const window_subclass&) = delete;
    window_subclass(window_subclass&& other) noexcept;
    window_subclass& operator=(window_subclass&& other) noexcept;

    // Sends the window's messages to `owner` from now on; false (and nothing
    // changed) on failure. The owner must outlive the attachment. The subclass
    // keeps itself in the window's user data (GWLP_USERDATA), which the
    // system's control classes leave to the program: a window whose user data
    // is taken is refused.
    bool attach(HWND window, subclass_owner& owner) noexcept;

    // Gives the window its previous procedure back, if it still exists.
    void restore() noexcept;

    HWND window() const noexcept { return window_; }
    WNDPROC previous() const noexcept { return previous_; }

    LRESULT call_previous(UINT id, WPARAM wparam, LPARAM lparam) const noexcept {
        return CallWindowProcA(previous_, window_, id, wparam, lparam);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam);
    void take_from(window_subclass& other) noexcept;

    HWND window_ = nullptr;
    WNDPROC previous_ = nullptr;
    subclass_owner* owner_ = nullptr;
};

}  // namespace kit
