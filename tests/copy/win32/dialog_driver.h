// dialog_driver: what the window tests of the copy do from a thread of their own:
// find this process's dialogs and boxes, press their buttons and keys, read them,
// and save pictures of them as PNG files for people to look at.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace copy_ui_test {

// A visible top-level window of this process with exactly this caption; null
// when none comes within the time.
HWND wait_for_own_window(const std::string& caption, int timeout_ms = 20000);
// True once the window is gone or hidden.
bool wait_until_gone(HWND window, int timeout_ms = 20000);

// A push of the button (its BN_CLICKED), as a mouse click gives it.
void click(HWND dialog, int button);
// Esc, sent to the control that has the focus in the dialog's thread.
void press_escape(HWND dialog);
// Enter, the same way: it presses the default button.
void press_enter(HWND dialog);
// The control number of the dialog's control that has the focus; 0 for none.
int focused_control(HWND dialog);
// The caption's close box (SC_CLOSE).
void press_close_box(HWND dialog);

std::string text_of(HWND window);
std::string control_text(HWND dialog, int control_id);
// The text of a row's column in any list view control (another window's too), as UTF-8.
std::string list_cell_text(HWND list, int row, int column);
// Push buttons of a dialog or box, by control number, with their texts.
std::vector<std::pair<int, std::string>> buttons_of(HWND dialog);

// Saves what the screen shows of the window as <test tmp>/copy-dialogs/<name>.png.
bool save_picture(HWND window, const std::string& name);

// Ends this test program with a message if it still runs after the time: two
// threads that wait for each other cannot be freed from the inside.
class watchdog {
public:
    watchdog(int seconds, std::string what);
    ~watchdog();
    watchdog(const watchdog&) = delete;
    watchdog& operator=(const watchdog&) = delete;

private:
    HANDLE disarmed_;
    std::thread thread_;
};

// Records the caption and text of every dialog or box of this process, other than
// the progress dialog and those with the expected captions, that comes up while it
// lives, and answers each with its No or Cancel so that the test ends.
class box_watcher {
public:
    explicit box_watcher(std::vector<std::string> expected_captions = {});
    ~box_watcher();
    box_watcher(const box_watcher&) = delete;
    box_watcher& operator=(const box_watcher&) = delete;

    std::vector<std::string> seen() const;

private:
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> seen_;
    std::thread thread_;
};

// Runs `script` on a thread of its own; the destructor waits for it.
class script_thread {
public:
    explicit script_thread(std::function<void()> script) : thread_(std::move(script)) {}
    ~script_thread() { thread_.join(); }
    script_thread(const script_thread&) = delete;
    script_thread& operator=(const script_thread&) = delete;

private:
    std::thread thread_;
};

}  // namespace copy_ui_test
