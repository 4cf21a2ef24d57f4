// kit subclass: swapping a window's procedure in and out, and finding the subclass
// of a window through its user data instead of any process-wide pointer.
#include "kit/subclass.h"

#include <utility>

#include "kit/module.h"

namespace kit {

namespace {

// The user data, not a window property: every message of the window looks it up,
// and under Wine a property costs a round trip to the server (tens of
// microseconds, seconds for the messages that fill a list of 20,000 items).
window_subclass* subclass_of(HWND window) noexcept {
    return reinterpret_cast<window_subclass*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void set_subclass_of(HWND window, window_subclass* subclass) noexcept {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(subclass));
}

}  // namespace

window_subclass::window_subclass(window_subclass&& other) noexcept { take_from(other); }

window_subclass& window_subclass::operator=(window_subclass&& other) noexcept {
    if (this != &other) {
        restore();
        take_from(other);
    }
    return *this;
}

void window_subclass::take_from(window_subclass& other) noexcept {
    window_ = std::exchange(other.window_, nullptr);
    previous_ = std::exchange(other.previous_, nullptr);
    owner_ = std::exchange(other.owner_, nullptr);
    if (window_) set_subclass_of(window_, this);
}

bool window_subclass::attach(HWND window, subclass_owner& owner) noexcept {
    restore();
    if (!window || subclass_of(window)) return false;
    set_subclass_of(window, this);
    SetLastError(0);
    const LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    if (previous == 0 && GetLastError() != 0) {
        set_subclass_of(window, nullptr);
        return false;
    }
    window_ = window;
    previous_ = reinterpret_cast<WNDPROC>(previous);
    owner_ = &owner;
    return true;
}

void window_subclass::restore() noexcept {
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        set_subclass_of(window_, nullptr);
    }
    window_ = nullptr;
    previous_ = nullptr;
    owner_ = nullptr;
}

LRESULT CALLBACK window_subclass::procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    window_subclass* self = subclass_of(window);
    if (!self || !self->owner_) return DefWindowProcA(window, id, wparam, lparam);

    LRESULT result = 0;
    if (!run_guarded([&] { result = self->owner_->subclass_message(*self, id, wparam, lparam); })) result = 0;
    if (id == WM_NCDESTROY) {
        // The window is gone: nothing is left to give back.
        set_subclass_of(window, nullptr);
        self->window_ = nullptr;
        self->previous_ = nullptr;
        self->owner_ = nullptr;
    }
    return result;
}

}  // namespace kit
