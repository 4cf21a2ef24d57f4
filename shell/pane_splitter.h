// pane_splitter: the bar between the two panes of the main frame, its clamps and its drag.
#pragma once
#include <windows.h>

#include <utility>

#include "kit/handles.h"

enum class drag_end { lay_out_now, record_only };

class pane_splitter {
public:
    static constexpr int min_pane_width = 40;
    static constexpr int bar_width = 3;

    explicit pane_splitter(int position);
    virtual ~pane_splitter() = default;
    pane_splitter(const pane_splitter&) = delete;
    pane_splitter& operator=(const pane_splitter&) = delete;

    // Keeps an x of the bar off both edges of `client`: first so that the right pane
    // keeps 40 pixels, then so that the left one does; the second rule wins.
    // The widths given are those at the frame's DPI.
    static int clamp(int x, const RECT& client, int bar = bar_width, int min_pane = min_pane_width) noexcept;

    // The bar and the least pane at this DPI, the position moved from the DPI it was at.
    void set_dpi(UINT dpi, bool move_position) noexcept;

    // Clamps the position against `client` and cuts `area` into the left pane, the
    // bar and the right pane.
    void place(const RECT& client, const RECT& area) noexcept;

    void set_frame(HWND frame) noexcept { frame_ = frame; }
    void set_cursor(kit::cursor_handle cursor) noexcept { cursor_ = std::move(cursor); }
    HCURSOR cursor() const noexcept { return cursor_.get(); }

    int position() const noexcept { return position_; }
    const RECT& area() const noexcept { return area_; }
    const RECT& left_pane() const noexcept { return left_pane_; }
    const RECT& right_pane() const noexcept { return right_pane_; }
    const RECT& bar() const noexcept { return bar_; }
    bool dragging() const noexcept { return dragging_; }
    bool on_bar(POINT client_point) const noexcept { return PtInRect(&bar_, client_point) != FALSE; }

    // The drag: a press inside the bar starts it; only the 4-pixel tracker moves,
    // drawn by inversion on the screen, until the drag ends.
    void press(POINT client_point) noexcept;
    void move(POINT client_point) noexcept;
    void end(drag_end how) noexcept;
    void forget_drawn_tracker() noexcept { drawn_tracker_ = {}; }

protected:
    virtual void layout_changed() = 0;

private:
    void draw_tracker() noexcept;

    RECT area_{};
    RECT left_pane_{};
    RECT right_pane_{};
    RECT bar_{};
    int position_;
    UINT dpi_ = 96;
    int bar_px_ = bar_width;
    int min_pane_px_ = min_pane_width;
    RECT bounds_{};
    RECT tracker_{};
    RECT drawn_tracker_{};
    int last_drag_x_ = 0;
    kit::cursor_handle cursor_;
    bool dragging_ = false;
    HWND frame_ = nullptr;
};
