// frame_views: what the explorer views plug into the main frame. The frame owns the
// windows and routes to these hooks; the views fill the windows and answer for them.
#pragma once
#include <windows.h>

#include "shell/kit/message_map.h"

class main_frame;

class frame_views {
public:
    virtual ~frame_views() = default;

    // The frame's window exists and every child window is made; before the start message.
    virtual void attach(main_frame& frame) = 0;
    // The start message (1025): operating-system check, disk scan, tree root.
    virtual void start_scan() = 0;
    // Every WM_NOTIFY reaches here first; true keeps it from the frame-window base.
    virtual bool notify(NMHDR& header, LRESULT& result) = 0;
    // WM_DRAWITEM for the owner-drawn folder box.
    virtual void draw_folder_box_item(const DRAWITEMSTRUCT& item) = 0;
    // Up One Level, Properties, the arrange commands, Copy to, and the folder box's choice.
    virtual void command(const kit::command& c) = 0;
    // A pane (tree, list or folder box) got the focus.
    virtual void pane_focused(HWND pane) = 0;
    // First step of the frame's tear-down: delete the opened disks, last first.
    virtual void delete_disks() = 0;
};

// The frame without explorer views: the panes stay empty and view commands do nothing.
class empty_views final : public frame_views {
public:
    void attach(main_frame&) override {}
    void start_scan() override {}
    bool notify(NMHDR&, LRESULT&) override { return false; }
    void draw_folder_box_item(const DRAWITEMSTRUCT&) override {}
    void command(const kit::command&) override {}
    void pane_focused(HWND) override {}
    void delete_disks() override {}
};
