// kit window: creation, the static window procedure and the object tie.
#include "kit/window.h"

#include <utility>

#include "kit/module.h"

namespace kit {

// Ties a C++ object to its window through the window's user data, so that one static procedure can
// route messages to the object's process_message. The tie is made at WM_NCCREATE and ends at
// WM_NCDESTROY or in the destructor.
window::~window() {
    if (handle_) {
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyWindow(std::exchange(handle_, nullptr));
    }
}

void window::destroy() noexcept {
    if (handle_) DestroyWindow(handle_);
}

bool window::register_class(WNDCLASSEXA& window_class) noexcept {
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    if (!window_class.hInstance) window_class.hInstance = app_module().instance();
    // The last error is read only when registration returned 0.
    return RegisterClassExA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND window::create_window(const char* class_name, HWND parent, const placement& place, const char* title, DWORD style,
                           DWORD ex_style, HMENU menu) noexcept {
    return CreateWindowExA(ex_style, class_name, title, style, place.x, place.y, place.width, place.height, parent,
                           menu, app_module().instance(), this);
}

LRESULT CALLBACK window::window_procedure(HWND hwnd, UINT id, WPARAM wparam, LPARAM lparam) {
    window* self = nullptr;
    if (id == WM_NCCREATE) {
        self = static_cast<window*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
        // Set before CreateWindowExA returns, so handlers that run during creation can already use
        // handle().
        self->handle_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    // Messages that come before WM_NCCREATE or after the tie is cut get default handling.
    if (!self) return DefWindowProcA(hwnd, id, wparam, lparam);

    message m{hwnd, id, wparam, lparam};
    LRESULT result = 0;
    bool handled = false;
    run_guarded([&] { handled = self->process_message(m, result); });
    // A handler that throws leaves handled false, so the message falls through to the default
    // procedure.
    if (!handled) result = DefWindowProcA(hwnd, id, wparam, lparam);

    if (id == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
    }
    return result;
}

}  // namespace kit
