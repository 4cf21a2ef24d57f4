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

struct menu_traits {
    using pointer = HMENU;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { DestroyMenu(p); }
};

struct icon_traits {
    using pointer = HICON;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { DestroyIcon(p); }
};

struct cursor_traits {
    using pointer = HCURSOR;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { DestroyCursor(p); }
};

template <typename Gdi>
struct gdi_traits {
    using pointer = Gdi;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { DeleteObject(p); }
};

struct image_list_traits {
    using pointer = HIMAGELIST;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { ImageList_Destroy(p); }
};

struct registry_key_traits {
    using pointer = HKEY;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { RegCloseKey(p); }
};

// Events, threads and processes: the handles whose "none" is null.
struct kernel_handle_traits {
    using pointer = HANDLE;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { CloseHandle(p); }
};

struct library_traits {
    using pointer = HMODULE;
    static pointer empty() noexcept { return nullptr; }
    static void close(pointer p) noexcept { FreeLibrary(p); }
};

using menu_handle = unique_handle<menu_traits>;
using icon_handle = unique_handle<icon_traits>;
using cursor_handle = unique_handle<cursor_traits>;
using bitmap_handle = unique_handle<gdi_traits<HBITMAP>>;
using brush_handle = unique_handle<gdi_traits<HBRUSH>>;
using font_handle = unique_handle<gdi_traits<HFONT>>;
using image_list_handle = unique_handle<image_list_traits>;
using registry_key = unique_handle<registry_key_traits>;
using kernel_handle = unique_handle<kernel_handle_traits>;
using library_handle = unique_handle<library_traits>;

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
