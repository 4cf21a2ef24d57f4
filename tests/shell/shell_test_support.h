// shell_test_support: what the shell tests share: a registry key of their own, running the
// loop until it goes idle, answering boxes from another thread, child processes, screenshots.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/message_loop.h"

namespace shell_test {

// A settings key under HKEY_CURRENT_USER that exists for one test only.
class scratch_key {
public:
    explicit scratch_key(const std::string& name);
    ~scratch_key();
    scratch_key(const scratch_key&) = delete;
    scratch_key& operator=(const scratch_key&) = delete;

    const std::string& path() const noexcept { return path_; }

    bool exists(const std::string& subkey = {}) const;
    // A value's type and its data; nothing when the value is missing.
    std::optional<DWORD> dword(const std::string& subkey, const std::string& value) const;
    std::optional<DWORD> type_of(const std::string& subkey, const std::string& value) const;
    void set_dword(const std::string& subkey, const std::string& value, DWORD data) const;
    void set_raw(const std::string& subkey, const std::string& value, DWORD type, const void* data, DWORD size) const;
    void remove() const;

private:
    std::string path_;
};

// "suite_test" of the running test, for names of registry keys and files.
std::string current_test_name();

// Runs the loop until it has gone idle once after everything already queued.
void run_until_idle(kit::message_loop& loop);

// Dispatches whatever is queued for this thread, without the loop's idle step.
void drain_messages();

// Polls the top-level windows until one satisfies `wanted` or the time is up; null then.
HWND wait_for_top_level(const std::function<bool(HWND)>& wanted, int timeout_ms);

enum class caption_match { exact, contains };

// Waits (up to the timeout) for a visible top-level window with this caption, in any process.
HWND wait_for_window(const std::string& caption, caption_match match = caption_match::exact, int timeout_ms = 10000);

// On its own thread: finds the window with `caption`, hands it to `inspect`, then
// presses the button with control number `button` by posting its command. If no such
// window comes, it cancels the dialogs of the thread that made it, so a test that
// waits in a modal loop fails instead of hanging.
class box_answerer {
public:
    box_answerer(std::string caption, int button, std::function<void(HWND)> inspect = {},
                 caption_match match = caption_match::exact);
    ~box_answerer();
    box_answerer(const box_answerer&) = delete;
    box_answerer& operator=(const box_answerer&) = delete;
    bool answered() const noexcept { return answered_; }

private:
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

std::string window_text(HWND window);

// The text of a message box: its static control's text.
std::string message_box_text(HWND box);

// A child process; the exit code once it ended.
class child_process {
public:
    explicit child_process(const std::string& command_line);
    // Started through the wide call: for names no ANSI code page spells.
    explicit child_process(const std::wstring& command_line);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    bool started() const noexcept { return process_ != nullptr; }
    DWORD id() const noexcept { return id_; }
    // The exit code, or nothing if it did not end in time (it is then killed).
    std::optional<DWORD> wait(int timeout_ms = 20000);
    // The visible main frame of the process.
    HWND wait_for_frame(int timeout_ms = 10000) const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// The full path of a file next to the running test program.
std::string beside_this_program(const std::string& file_name);

// What the screen shows of `window`: rows top first, three bytes a pixel (R, G, B).
struct window_pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};
std::optional<window_pixels> grab_window(HWND window);

// Saves what the screen shows of `window` as a 24-bit BMP; false on failure.
bool save_window_picture(HWND window, const std::string& path);

// Repaints `window` with everything in it, lets the X server show it, then saves it.
bool save_settled_picture(HWND window, const std::string& path);

// The four view modes in command order, by the names their pictures get.
struct view_mode_picture {
    const char* name;
    WORD command;
};
extern const view_mode_picture view_mode_pictures[4];

// The folder for files a test leaves for people to look at (created on demand).
std::string output_folder(const std::string& name);

}  // namespace shell_test
