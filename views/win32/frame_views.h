// frame_views: what the explorer views plug into the main frame. The frame owns the
// windows and routes to these hooks; the views fill the windows and answer for them.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>

#include "kit/message_map.h"
#include "kit/ui_update_table.h"
#include "views/win32/modern_view_settings.h"

// The settings the views read and change: the list's column widths (8 slots each,
// -1 for "no width given") and Auto Arrange.
struct view_settings {
    std::array<std::int32_t, 8>& file_widths;
    std::array<std::int32_t, 8>& parts_widths;
    bool& auto_arrange_icons;
    // Modern mode's own; null when nothing is remembered (classic mode, tests).
    modern_view_settings* modern = nullptr;
};

// What the frame hands the views once its child windows exist. The views use these
// windows and menus; the frame keeps owning them.
struct frame_context {
    HWND frame;
    HWND navigation_tree;
    HWND item_list;
    HWND folder_box;
    HWND tree_title;
    HWND list_title;
    HWND status_bar;
    HMENU main_menu;
    HMENU list_context_menu;
    HMENU tree_context_menu;
    HIMAGELIST tree_images;
    kit::ui_update_table& update_table;
    view_settings settings;
};

class frame_views {
public:
    virtual ~frame_views() = default;

    // The frame's window exists and every child window is made; before the start message.
    virtual void attach(const frame_context& frame) = 0;
    // The start message (main_frame::start_message): operating-system check, disk scan, tree root.
    virtual void start_scan() = 0;
    // Every WM_NOTIFY reaches here first; true keeps it from the frame-window base.
    virtual bool notify(NMHDR& header, LRESULT& result) = 0;
    // WM_DRAWITEM for the owner-drawn folder box.
    virtual void draw_folder_box_item(const DRAWITEMSTRUCT& item) = 0;
    // Up One Level, Properties, the arrange commands, Copy to, and the folder box's choice.
    virtual void command(const kit::command& c) = 0;
    // Commands beyond the frame's table that the views' mode handles (modern mode's file commands).
    virtual bool takes_command(WORD) const { return false; }
    // A pane (tree, list or folder box) got the focus.
    virtual void pane_focused(HWND pane) = 0;
    // First step of the frame's tear-down: delete the opened disks, last first.
    virtual void delete_disks() = 0;
    // The About box's first words on what the program reads; null for the classic text.
    virtual const char* about_text() const { return nullptr; }
    // A key or keyboard context-menu message of a pane, before the pane's own
    // handling; true when the views took it, with the message's result.
    virtual bool pane_message(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }
};
