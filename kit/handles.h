// kit handles: RAII owners of the Win32 handles the shell keeps; uncopyable, movable.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace kit {

// Owns one handle and gives it back to the system with Traits::close.
template <typename Traits>
class unique_handle {
public:
    using pointer = typename Traits::pointer;

    unique_handle() noexcept = default;
    explicit unique_handle(pointer value) noexcept : value_(value) {}
    ~unique_handle() { reset(); }

    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    unique_handle(unique_handle&& other) noexcept : value_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        reset(other.release());
        return *this;
    }

    pointer get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::empty(); }

    // Gives up ownership without closing.
    pointer release() noexcept { return std::exchange(value_, Traits::empty()); }

    void reset(pointer value = Traits::empty()) noexcept {
        pointer old = std::exchange(value_, value);
        if (old != Traits::empty()) Traits::close(old);
    }

private:
    pointer value_ = Traits::empty();
};

// The traits of a handle whose "none" is null and that close gives back:
// menus, icons, GDI objects, registry keys, libraries, and the kernel's events,
// threads and processes.
template <typename Handle, auto close_call>
struct null_handle_traits {
    using pointer = Handle;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { close_call(p); }
};

using menu_handle = unique_handle<null_handle_traits<HMENU, DestroyMenu>>;
using icon_handle = unique_handle<null_handle_traits<HICON, DestroyIcon>>;
using cursor_handle = unique_handle<null_handle_traits<HCURSOR, DestroyCursor>>;
using bitmap_handle = unique_handle<null_handle_traits<HBITMAP, DeleteObject>>;
using brush_handle = unique_handle<null_handle_traits<HBRUSH, DeleteObject>>;
using font_handle = unique_handle<null_handle_traits<HFONT, DeleteObject>>;
using image_list_handle = unique_handle<null_handle_traits<HIMAGELIST, ImageList_Destroy>>;
using registry_key = unique_handle<null_handle_traits<HKEY, RegCloseKey>>;
using kernel_handle = unique_handle<null_handle_traits<HANDLE, CloseHandle>>;
using library_handle = unique_handle<null_handle_traits<HMODULE, FreeLibrary>>;

// A device context of a window (or of the whole screen for no window), released on scope exit.
class window_dc {
public:
    explicit window_dc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~window_dc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;

    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// Selects a GDI object into a device context and puts the previous one back on scope exit.
class selected_object {
public:
    selected_object(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~selected_object() {
        if (previous_) SelectObject(dc_, previous_);
    }
    selected_object(const selected_object&) = delete;
    selected_object& operator=(const selected_object&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace kit
