// main_frame: the program's one top-level window, with its bars, panes, splitter and commands.
#pragma once
#include <windows.h>

#include <array>
#include <vector>

#include "kit/frame_window.h"
#include "kit/handles.h"
#include "kit/message_loop.h"
#include "kit/message_map.h"
#include "kit/subclass.h"
#include "kit/ui_update_table.h"
#include "shell/pane_splitter.h"

class app_settings;
class modern_settings;
class frame_views;

// The four view modes of the item list, in command order.
enum class view_mode : int { large_icons = 0, small_icons = 1, list = 2, details = 3 };

class main_frame final : public kit::frame_window,
                         private kit::message_filter,
                         private kit::idle_handler,
                         private kit::subclass_owner {
public:
    static constexpr UINT start_message = WM_USER + 1;
    static constexpr const char* class_name = "Fennrook_main_frame";
    // Where the status bar's first field ends, at 96 DPI.
    static constexpr int status_first_part_end = 145;

    // Both arguments are kept as references, so they must outlive the frame.
    main_frame(app_settings& settings, frame_views& views);
    ~main_frame() override;

    // Creates the window: the creation handler builds everything else. False when
    // the window could not be made.
    bool create() noexcept;
    // Modern mode: where the views' and the window's own settings are kept; set
    // before create, outlives the frame.
    void remember_in(modern_settings& settings) noexcept { modern_ = &settings; }

    // The show operations and the pane layout that the commands and the views call.
    void show_tool_bar(bool show);
    void show_status_bar(bool show);
    // Takes no arguments because it measures the client area and the bars afresh; call it again
    // whenever one of them or the splitter changes.
    void lay_out_panes();
    // The mode must be one of the four enumerators: its number indexes a table of list styles and
    // is added to ID_VIEW_LARGE_ICONS.
    void set_view_mode(view_mode mode);
    void toggle_auto_arrange();

    HWND item_list() const noexcept { return item_list_; }
    HWND navigation_tree() const noexcept { return navigation_tree_; }
    HWND folder_box() const noexcept { return folder_box_; }
    HWND list_title() const noexcept { return list_title_; }
    HWND tree_title() const noexcept { return tree_title_; }
    HWND status() const noexcept { return status_; }
    HMENU main_menu() const noexcept { return main_menu_; }
    HMENU list_context_menu() const noexcept { return list_context_menu_; }
    HMENU tree_context_menu() const noexcept { return tree_context_menu_; }
    HWND focused_pane() const noexcept { return focused_pane_; }
    HIMAGELIST tree_images() const noexcept { return tree_images_.get(); }
    HIMAGELIST small_list_images() const noexcept { return small_list_images_.get(); }
    HIMAGELIST large_list_images() const noexcept { return large_list_images_.get(); }
    int title_strip_height() const noexcept { return title_strip_height_; }
    // The DPI the frame's own sizes are drawn for: its screen's, followed on WM_DPICHANGED.
    UINT dpi() const noexcept { return dpi_; }
    const pane_splitter& splitter() const noexcept { return splitter_; }
    kit::ui_update_table& update_table() noexcept { return update_table_; }
    app_settings& settings() noexcept { return settings_; }

private:
    // Closes the circle between geometry and windows: a finished drag calls layout_changed, which
    // runs lay_out_panes, which in turn calls place on this splitter and moves the panes to the
    // result.
    class frame_splitter final : public pane_splitter {
    public:
        frame_splitter(main_frame& frame, int position) : pane_splitter(position), frame_(frame) {}

    private:
        void layout_changed() override { frame_.lay_out_panes(); }
        main_frame& frame_;
    };

    // The frame's own message map, in matching order.
    LRESULT on_create(kit::message& m);
    LRESULT on_size(kit::message& m);
    LRESULT on_set_cursor(kit::message& m);
    LRESULT on_mouse_move(kit::message& m);
    LRESULT on_left_button_down(kit::message& m);
    LRESULT on_left_button_up(kit::message& m);
    LRESULT on_kill_focus(kit::message& m);
    LRESULT on_erase_background(kit::message& m);
    LRESULT on_start(kit::message& m);
    LRESULT on_destroy(kit::message& m);
    LRESULT on_notify(kit::message& m);
    LRESULT on_set_focus(kit::message& m);
    LRESULT on_draw_item(kit::message& m);
    LRESULT on_command(kit::message& m);
    LRESULT on_dpi_changed(kit::message& m);
    static const std::array<kit::message_entry<main_frame>, 15> message_table;

    // The command table.
    void on_close(const kit::command& c);
    void on_toggle_tool_bar(const kit::command& c);
    void on_toggle_status_bar(const kit::command& c);
    void on_about(const kit::command& c);
    void on_view_command(const kit::command& c);
    void on_auto_arrange(const kit::command& c);
    void on_views_command(const kit::command& c);
    void on_folder_box(const kit::command& c);
    static const std::array<kit::command_entry<main_frame>, 12> command_table;

    // Steps of the creation handler.
    bool create_folder_box();
    bool create_panes();
    HWND create_title_strip(const char* text, HWND font_source);
    // The folder box over its separators of the toolbar (dropped down), and its line height.
    RECT folder_box_place() const;
    void place_folder_box();
    void measure_title_strip();
    // Fonts, images, bars, columns and the splitter from one DPI to another.
    void rescale(UINT from_dpi, UINT to_dpi);
    void subclass_panes();

    bool pre_translate_message(MSG& message) override;
    bool on_idle(int pass) override;

    // Shared by the three subclassed panes: focus memory and Tab cycling.
    LRESULT subclass_message(const kit::window_subclass& pane, UINT id, WPARAM wparam, LPARAM lparam) override;
    HWND next_pane(HWND pane) const noexcept;

    frame_splitter splitter_;
    kit::ui_update_table update_table_;
    int title_strip_height_ = 20;
    UINT dpi_ = 96;
    // The panes' fonts made for a DPI other than the one they started at.
    std::vector<kit::font_handle> scaled_fonts_;
    HWND status_ = nullptr;
    HWND folder_box_ = nullptr;
    HWND item_list_ = nullptr;
    HWND navigation_tree_ = nullptr;
    // All three hooks report to subclass_message, which tells the panes apart by the window of the
    // hook it is given.
    kit::window_subclass list_subclass_;
    kit::window_subclass tree_subclass_;
    kit::window_subclass folder_box_subclass_;
    HWND tree_title_ = nullptr;
    HWND list_title_ = nullptr;
    // The one-pixel row just below the title strips, set anew by each lay_out_panes.
    RECT line_{};
    // subclass_message sets this on WM_SETFOCUS and does not clear it when the focus leaves, so it
    // remembers the last focused pane.
    HWND focused_pane_ = nullptr;
    HMENU main_menu_ = nullptr;
    // These two hold the loaded menus; the plain handles below are their first submenus and are
    // valid only as long as the loaded menus exist.
    kit::menu_handle list_context_menus_;
    kit::menu_handle tree_context_menus_;
    HMENU list_context_menu_ = nullptr;
    HMENU tree_context_menu_ = nullptr;

    kit::image_list_handle tree_images_;
    kit::image_list_handle small_list_images_;
    kit::image_list_handle large_list_images_;

    app_settings& settings_;
    // Null unless remember_in was called; on_create then hands the views a null pointer in place
    // of modern settings.
    modern_settings* modern_ = nullptr;
    frame_views& views_;
    // Stays null when the thread has no message loop, and the frame is then registered neither as
    // filter nor as idle handler.
    kit::message_loop* loop_ = nullptr;
    kit::member_message_map<main_frame> own_map_;
};
