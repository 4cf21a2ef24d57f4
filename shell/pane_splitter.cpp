// pane_splitter: pane geometry, the clamp rule and the inverted tracker of a drag.
#include "shell/pane_splitter.h"

#include <cstdint>

namespace {

// DrawFocusRect inverts pixels, so a second call with the same rectangle removes the outline. The
// inner rectangle makes the line two pixels thick.
void invert_outline(HDC dc, const RECT& r) noexcept {
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    DrawFocusRect(dc, &r);
    DrawFocusRect(dc, &inner);
}

}  // namespace

pane_splitter::pane_splitter(int position) : position_(position) {}

int pane_splitter::clamp(int x, const RECT& client, int bar, int min_pane) noexcept {
    // In 64 bits: a position read from the registry may be anything an int holds.
    std::int64_t at = x;
    if (at + min_pane + client.left + bar > client.right) at = std::int64_t{client.right} - min_pane - bar;
    if (at - min_pane < client.left) at = std::int64_t{client.left} + min_pane;
    return static_cast<int>(at);
}

void pane_splitter::set_dpi(UINT dpi, bool move_position) noexcept {
    if (dpi == 0) return;
    if (move_position) position_ = MulDiv(position_, static_cast<int>(dpi), static_cast<int>(dpi_));
    dpi_ = dpi;
    bar_px_ = MulDiv(bar_width, static_cast<int>(dpi), 96);
    min_pane_px_ = MulDiv(min_pane_width, static_cast<int>(dpi), 96);
}

void pane_splitter::place(const RECT& client, const RECT& area) noexcept {
    bounds_ = client;
    position_ = clamp(position_, client, bar_px_, min_pane_px_);
    area_ = area;
    left_pane_ = {area.left, area.top, area.left + position_, area.bottom};
    bar_ = {area.left + position_, area.top, position_ + bar_px_, area.bottom};
    right_pane_ = {position_ + bar_px_, area.top, area.right, area.bottom};
}

void pane_splitter::press(POINT client_point) noexcept {
    if (!on_bar(client_point)) return;
    dragging_ = true;
    last_drag_x_ = client_point.x;
    tracker_ = bar_;
    tracker_.right += 1;
    // The tracker is drawn on the screen's device context, so it is kept in screen coordinates
    // during the drag.
    MapWindowPoints(frame_, nullptr, reinterpret_cast<POINT*>(&tracker_), 2);
    SetCapture(frame_);
    drawn_tracker_ = {};
    draw_tracker();
}

void pane_splitter::move(POINT client_point) noexcept {
    if (!dragging_) return;
    const int x = clamp(client_point.x, bounds_, bar_px_, min_pane_px_);
    if (x == last_drag_x_) return;
    OffsetRect(&tracker_, x - last_drag_x_, 0);
    last_drag_x_ = x;
    draw_tracker();
}

void pane_splitter::end(drag_end how) noexcept {
    if (!dragging_) return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; a nested call to end would
    // return at once.
    dragging_ = false;
    if (GetCapture() == frame_) ReleaseCapture();
    if (!IsRectEmpty(&drawn_tracker_)) {
        kit::window_dc screen(nullptr);
        invert_outline(screen.get(), drawn_tracker_);
        drawn_tracker_ = {};
    }
    RECT tracker = tracker_;
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&tracker), 2);
    // The tracker's left edge becomes the position; unless the caller asks for layout now, it
    // takes effect at the next place.
    position_ = tracker.left;
    if (how == drag_end::lay_out_now) layout_changed();
}

// Inverts the old outline away before drawing the new one, and records what is on screen so that
// end can remove it.
void pane_splitter::draw_tracker() noexcept {
    kit::window_dc screen(nullptr);
    if (!screen) return;
    if (!IsRectEmpty(&drawn_tracker_)) invert_outline(screen.get(), drawn_tracker_);
    invert_outline(screen.get(), tracker_);
    drawn_tracker_ = tracker_;
}
