// kit frame_window: a top-level window with menu, accelerators, toolbar, status bar,
// menu help in the status bar and tooltip texts from the string table.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "kit/handles.h"
#include "kit/window.h"

namespace kit {

class frame_window : public window {
public:
    HWND toolbar() const noexcept { return toolbar_; }
    HWND status_bar() const noexcept { return status_bar_; }
    HACCEL accelerators() const noexcept { return accelerators_; }

    // Sizes the visible bars to the client area again.
    void update_bars_layout() noexcept;

protected:
    // Registers the class `class_name` on first use (class style 0, window colour,
    // arrow cursor, both sizes of icon `resource_id`) and creates the window without
    // a parent at the default place and size: title string, menu and (once the window
    // exists) accelerators all of number `resource_id`.
    bool create_frame(const char* class_name, UINT resource_id, DWORD style, DWORD ex_style) noexcept;

    // The toolbar at the window's DPI; rescale_toolbar follows a change of it.
    bool create_toolbar(UINT toolbar_id, DWORD style, int control_id);
    void rescale_toolbar(UINT from_dpi, UINT to_dpi);
    bool create_status_bar(const std::string& idle_text, DWORD style, int control_id);

    // The derived frame's maps, in the order they see messages; the base comes last.
    void chain_message_map(message_map& map) { chain_.push_back(&map); }

    bool process_message(message& m, LRESULT& result) final;

private:
    bool process_base_message(message& m, LRESULT& result);
    void on_menu_select(const message& m);
    bool on_notify(NMHDR& header);

    HWND toolbar_ = nullptr;
    HWND status_bar_ = nullptr;
    HACCEL accelerators_ = nullptr;
    image_list_handle toolbar_images_;
    UINT toolbar_id_ = 0;
    std::vector<message_map*> chain_;
};

}  // namespace kit
