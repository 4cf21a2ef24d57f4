// frame_fixture: opening, sizing and closing the frame under test, and reading menu states.
#include "tests/shell/frame_fixture.h"

// Runs a real main frame on the test's own thread: the settings come from a scratch key named
// after the running test, the frame is built over them, and its client area is then brought to the
// exact size asked for. open_frame comes first, since the sizing, message and menu helpers all go
// through frame->handle(). Messages are sent, not posted, so the frame has handled them when a
// helper returns.
frame_fixture::frame_fixture() : key(shell_test::current_test_name()) {
    kit::app_module().init(GetModuleHandleA(nullptr));
}

frame_fixture::~frame_fixture() { close_frame(); }

void frame_fixture::open_frame(int client_width, int client_height, visibility v) {
    settings = std::make_unique<app_settings>(key.path());
    frame = std::make_unique<main_frame>(*settings, views);
    ASSERT_TRUE(frame->create());
    if (v == visibility::shown) {
        ShowWindow(frame->handle(), SW_SHOWNORMAL);
        SetForegroundWindow(frame->handle());
    }
    resize_client(client_width, client_height);
    run_until_idle();
}

// A second call does no harm: resetting an empty pointer does nothing, so a test may close the
// frame itself before the destructor does. The settings go last because the frame was built over
// them.
void frame_fixture::close_frame() {
    frame.reset();
    // The frame's end posts the quit message; it belongs to no later test.
    MSG message{};
    // PeekMessageA returns nonzero for WM_QUIT too, so the loop runs on until the queue is empty.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    settings.reset();
}

void frame_fixture::resize_client(int width, int height) {
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(frame->handle(), GWL_STYLE)), TRUE,
                       static_cast<DWORD>(GetWindowLongPtrA(frame->handle(), GWL_EXSTYLE)));
    SetWindowPos(frame->handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A narrow window can wrap the menu bar: correct for what the client area became.
    RECT client = client_rect();
    // The first size allows for one menu row. If a wrapped menu leaves 680 of 700 pixels, the
    // second call adds the missing 20.
    if (client.right != width || client.bottom != height) {
        SetWindowPos(frame->handle(), nullptr, 0, 0, outer.right - outer.left + width - client.right,
                     outer.bottom - outer.top + height - client.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    client = client_rect();
    ASSERT_EQ(client.right, width) << "the window cannot be made that narrow here";
    ASSERT_EQ(client.bottom, height);
}

RECT frame_fixture::client_rect_of(HWND child) const {
    RECT r{};
    GetWindowRect(child, &r);
    // The count of 2 maps the rectangle's two corners as points.
    MapWindowPoints(nullptr, frame->handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT frame_fixture::client_rect() const {
    RECT r{};
    GetClientRect(frame->handle(), &r);
    return r;
}

LRESULT frame_fixture::send(UINT id, WPARAM wparam, LPARAM lparam) const {
    return SendMessageA(frame->handle(), id, wparam, lparam);
}

LRESULT frame_fixture::command(WORD id, WORD code, HWND control) const {
    return send(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

UINT frame_fixture::popup_state(HMENU popup, UINT command_id) const {
    send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    return GetMenuState(popup, command_id, MF_BYCOMMAND);
}

HMENU frame_fixture::file_menu() const { return GetSubMenu(GetMenu(frame->handle()), 0); }

HMENU frame_fixture::view_menu() const { return GetSubMenu(GetMenu(frame->handle()), 1); }
