// frame_fixture: a real main frame on this thread's loop, with settings under a scratch key
// and views that record what the frame hands them.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/message_loop.h"
#include "kit/module.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"
#include "tests/shell/shell_test_support.h"
#include "views/win32/frame_views.h"

class recording_views final : public frame_views {
public:
    void attach(const frame_context& frame) override {
        attached = frame.frame;
        attached_list = frame.item_list;
        scans_when_attached = start_scans;
    }
    void start_scan() override { ++start_scans; }
    bool notify(NMHDR& header, LRESULT&) override {
        notifications.push_back(header.code);
        return false;
    }
    void draw_folder_box_item(const DRAWITEMSTRUCT&) override { ++folder_box_draws; }
    void command(const kit::command& c) override { commands.push_back(c); }
    void pane_focused(HWND pane) override { focused.push_back(pane); }
    void delete_disks() override {
        ++disk_deletions;
        list_procedure_at_deletion = attached_list ? GetWindowLongPtrA(attached_list, GWLP_WNDPROC) : 0;
    }

    HWND attached = nullptr;
    HWND attached_list = nullptr;
    int scans_when_attached = -1;
    int start_scans = 0;
    int folder_box_draws = 0;
    int disk_deletions = 0;
    LONG_PTR list_procedure_at_deletion = 0;
    std::vector<UINT> notifications;
    std::vector<kit::command> commands;
    std::vector<HWND> focused;
};

// Showing a top-level window costs seconds under Wine without a window manager (it
// waits for the manager when the window goes), so only tests that need focus or
// pixels show the frame.
enum class visibility { hidden, shown };

class frame_fixture : public ::testing::Test {
protected:
    frame_fixture();
    ~frame_fixture() override;

    // Makes the settings (after any registry values the test put in place) and the
    // frame, gives it a client area of the given size and lets the loop go idle.
    void open_frame(int client_width = 1000, int client_height = 700, visibility v = visibility::hidden);
    void close_frame();

    void resize_client(int width, int height);
    RECT client_rect_of(HWND child) const;
    RECT client_rect() const;

    LRESULT send(UINT id, WPARAM wparam = 0, LPARAM lparam = 0) const;
    LRESULT command(WORD id, WORD code = 0, HWND control = nullptr) const;
    void run_until_idle() { shell_test::run_until_idle(loop); }

    // The state of a command in a pop-up after the frame handled its WM_INITMENUPOPUP.
    UINT popup_state(HMENU popup, UINT command) const;
    HMENU view_menu() const;
    HMENU file_menu() const;

    kit::message_loop loop;
    kit::loop_registration registered{loop};
    shell_test::scratch_key key;
    recording_views views;
    std::unique_ptr<app_settings> settings;
    std::unique_ptr<main_frame> frame;
};
