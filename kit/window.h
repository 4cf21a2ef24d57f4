// kit window: the base of our windows, tied to its HWND, with one static window procedure.
#pragma once
#include <windows.h>

#include "kit/message_map.h"

namespace kit {

struct placement {
    int x, y, width, height;
};
inline constexpr placement default_placement{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};

class window {
public:
    window() = default;
    // A window still alive loses its tie to the object first, so no handler of a
    // half-destroyed object runs; derived classes destroy their window themselves.
    virtual ~window();
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    HWND handle() const noexcept { return handle_; }

    // Destroys the window with every handler still in place.
    void destroy() noexcept;

    // Registers a class whose procedure is ours; an existing class of that name counts as success.
    static bool register_class(WNDCLASSEXA& window_class) noexcept;

protected:
    // Creates a window of a class from register_class; the object rides on WM_NCCREATE.
    HWND create_window(const char* class_name, HWND parent, const placement& place, const char* title, DWORD style,
                       DWORD ex_style, HMENU menu) noexcept;

    // True when a handler took the message, with its result.
    virtual bool process_message(message& m, LRESULT& result) = 0;

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam);

    HWND handle_ = nullptr;
};

}  // namespace kit
