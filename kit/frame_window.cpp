// kit frame_window: frame creation, bar layout, menu help and tooltip texts.
#include "kit/frame_window.h"

#include <commctrl.h>

#include <algorithm>

#include "kit/module.h"
#include "kit/strings.h"
#include "kit/dpi.h"
#include "kit/toolbar.h"

namespace kit {

namespace {

// Builds a main window from resources that share one number, then serves it through a chain of
// message maps with its own handling last. Creation registers the class, makes the window and
// loads accelerators; the bars are made afterwards, since they need the window's handle as parent.
// Messages that no chained map keeps reach the base handler, which lays out bars, shows menu help,
// supplies tooltip texts and ends the message loop. Bars that were never created stay null and are
// skipped.
constexpr UINT first_system_command = 0xF000;
constexpr UINT last_system_command = 0xF1EF;
constexpr UINT first_system_command_string = 61184;
constexpr int tip_max_chars = 79;
constexpr WPARAM simple_part = 255;

// The string that explains a menu item: system commands share one per 16 numbers.
UINT help_string_of(UINT command) noexcept {
    // Dividing by 16 drops the low four bits: 0xF010 gives 61184 + 1 = 61185, and so does 0xF012.
    if (command >= first_system_command && command <= last_system_command)
        return first_system_command_string + (command - first_system_command) / 16;
    return command;
}

// Reads the bar's own style bit. IsWindowVisible would also ask the parents, so bars would go
// without layout while the frame is still hidden.
bool is_visible_bar(HWND bar) noexcept { return bar && (GetWindowLongPtrA(bar, GWL_STYLE) & WS_VISIBLE) != 0; }

template <typename Char, std::size_t N>
void copy_tip(Char (&target)[N], const std::basic_string<Char>& text) noexcept {
    // N - 1 keeps room for the terminator written below; longer text is cut without notice.
    const std::size_t length = std::min<std::size_t>({text.size(), N - 1, tip_max_chars});
    std::copy_n(text.begin(), length, target);
    target[length] = Char(0);
}

}  // namespace

bool frame_window::create_frame(const char* class_name, UINT resource_id, DWORD style, DWORD ex_style) noexcept {
    HINSTANCE instance = app_module().instance();
    WNDCLASSEXA window_class{};
    window_class.style = 0;
    window_class.hInstance = instance;
    // A class brush given as a system colour is its index plus one, so that index 0 differs from a
    // null brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    // Shared: the class keeps its icons for the life of the process.
    window_class.hIcon =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(resource_id), IMAGE_ICON, 32, 32, LR_SHARED));
    window_class.hIconSm =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(resource_id), IMAGE_ICON, 16, 16, LR_SHARED));
    window_class.lpszClassName = class_name;
    if (!register_class(window_class)) return false;

    const std::string title = load_string(resource_id, 255);
    // Held by an owner until the window exists, so a failed creation destroys the menu on return.
    menu_handle menu(LoadMenuA(instance, MAKEINTRESOURCEA(resource_id)));
    if (!create_window(class_name, nullptr, default_placement, title.c_str(), style, ex_style, menu.get()))
        return false;
    menu.release();  // the window owns its menu now
    // A missing accelerator table leaves null here and does not make creation fail.
    accelerators_ = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(resource_id));
    return true;
}

bool frame_window::create_toolbar(UINT toolbar_id, DWORD style, int control_id) {
    toolbar_id_ = toolbar_id;
    toolbar_ = kit::create_toolbar(handle(), toolbar_id, style, control_id, toolbar_images_, dpi_of(handle()));
    return toolbar_ != nullptr;
}

void frame_window::rescale_toolbar(UINT from_dpi, UINT to_dpi) {
    kit::rescale_toolbar(toolbar_, toolbar_id_, toolbar_images_.get(), from_dpi, to_dpi);
}

bool frame_window::create_status_bar(const std::string& idle_text, DWORD style, int control_id) {
    // The zero size is enough, because a status bar works out its own place from the parent when
    // it gets WM_SIZE.
    status_bar_ =
        CreateWindowExA(0, STATUSCLASSNAMEA, idle_text.c_str(), style, 0, 0, 0, 0, handle(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), app_module().instance(), nullptr);
    return status_bar_ != nullptr;
}

void frame_window::update_bars_layout() noexcept {
    if (is_visible_bar(toolbar_)) SendMessageA(toolbar_, TB_AUTOSIZE, 0, 0);
    // The zero arguments carry no size; the message just prompts the bar to measure the parent's
    // client area again.
    if (is_visible_bar(status_bar_)) SendMessageA(status_bar_, WM_SIZE, 0, 0);
}

bool frame_window::process_message(message& m, LRESULT& result) {
    // A map that returns true hides the message from later maps and from the base, so one that
    // keeps WM_SIZE also stops the bar layout.
    for (message_map* map : chain_) {
        if (map->process_message(m, result)) return true;
    }
    return process_base_message(m, result);
}

bool frame_window::process_base_message(message& m, LRESULT& result) {
    // Set first, so the cases that return true without a value of their own answer 0.
    result = 0;
    switch (m.id) {
        case WM_SIZE:
            if (m.wparam != SIZE_MINIMIZED) update_bars_layout();
            return true;
        case WM_MENUSELECT: on_menu_select(m); return true;
        case WM_NOTIFY: return on_notify(*reinterpret_cast<NMHDR*>(m.lparam));
        case WM_DESTROY:
            // The main window of the program: its end is the end of the loop. The
            // message still goes on to the default procedure.
            if ((GetWindowLongPtrA(m.window, GWL_STYLE) & (WS_CHILD | WS_POPUP)) == 0) PostQuitMessage(1);
            return false;
        default: return false;
    }
}

void frame_window::on_menu_select(const message& m) {
    if (!status_bar_) return;
    const UINT flags = HIWORD(m.wparam);
    // This pair means the menu has closed; leaving simple mode brings the bar's normal parts back.
    if (flags == 0xFFFF && m.lparam == 0) {
        SendMessageA(status_bar_, SB_SIMPLE, FALSE, 0);
        return;
    }
    std::string text;
    // For a popup the low word is a position in the menu and not a command number, so no string is
    // looked up and the help goes blank.
    if (!(flags & MF_POPUP)) text = help_part<char>(load_string(help_string_of(LOWORD(m.wparam)), 255));
    SendMessageA(status_bar_, SB_SIMPLE, TRUE, 0);
    SendMessageA(status_bar_, SB_SETTEXTA, simple_part | SBT_NOBORDERS, reinterpret_cast<LPARAM>(text.c_str()));
}

bool frame_window::on_notify(NMHDR& header) {
    if (header.code == TTN_GETDISPINFOA) {
        auto& info = reinterpret_cast<NMTTDISPINFOA&>(header);
        info.szText[0] = '\0';
        // With TTF_IDISHWND, idFrom holds a window handle, which cannot serve as a string number;
        // the text then stays empty.
        if (!(info.uFlags & TTF_IDISHWND))
            copy_tip(info.szText, tip_part<char>(load_string(static_cast<UINT>(header.idFrom), 255)));
        info.lpszText = info.szText;
        // Asks the tooltip to keep this text, so it does not request it again for the same tool.
        info.uFlags |= TTF_DI_SETITEM;
        return true;
    }
    // The wide form of the same request, answered from wide strings so that no characters are lost
    // in conversion.
    if (header.code == TTN_GETDISPINFOW) {
        auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
        info.szText[0] = L'\0';
        if (!(info.uFlags & TTF_IDISHWND))
            copy_tip(info.szText, tip_part<wchar_t>(load_wide_string(static_cast<UINT>(header.idFrom), 255)));
        info.lpszText = info.szText;
        info.uFlags |= TTF_DI_SETITEM;
        return true;
    }
    return false;
}

}  // namespace kit
