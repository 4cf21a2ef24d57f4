// kit subclass: swapping a window's procedure in and out.
#include "shell/kit/subclass.h"

namespace kit {

// Swaps a window's procedure and keeps the replaced one, so one object holds at most one window;
// attaching or assigning again first undoes the earlier swap.
window_subclass& window_subclass::operator=(window_subclass&& other) noexcept
{
    if (this != &other) {
        restore();
        window_ = std::exchange(other.window_, nullptr);
        previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
}

bool window_subclass::attach(HWND window, WNDPROC procedure) noexcept
{
    restore();
    if (!window)
        return false;
    // Zero can also be a valid previous value, so only an error code set after this reset means
    // failure.
    SetLastError(0);
    const LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    if (previous == 0 && GetLastError() != 0)
        return false;
    window_ = window;
    previous_ = reinterpret_cast<WNDPROC>(previous);
    return true;
}

void window_subclass::restore() noexcept
{
    // A destroyed window is only forgotten.
    if (window_ && IsWindow(window_))
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    window_ = nullptr;
    previous_ = nullptr;
}

}  // namespace kit
