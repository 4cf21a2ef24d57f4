// drag_progress: the small modeless window a drop that reads on the window's own
// thread shows once it takes long: what is read of what the drag offers, and Cancel.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const wchar_t* drag_progress_caption = L"Copying from the disk";

class drag_progress {
public:
    // Shows the window over `owner` at once; the totals are what the drag offers.
    drag_progress(HWND owner, std::uint64_t total_bytes, std::size_t total_files);
    ~drag_progress();
    drag_progress(const drag_progress&) = delete;
    drag_progress& operator=(const drag_progress&) = delete;

    HWND handle() const noexcept { return window_; }
    // The counts done so far, and the name of the file being read.
    void show(std::uint64_t bytes_done, std::size_t files_started, const std::wstring& name);
    // Cancel was pressed (or Esc, or the window closed).
    bool cancelled() const noexcept { return cancelled_; }
    // Hands a message to the window when it is one of its own (its keys, its button).
    bool take_message(MSG& message);

private:
    static INT_PTR CALLBACK procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam);
    void make_controls();

    std::vector<WORD> template_;
    HWND window_ = nullptr;
    HWND name_ = nullptr;
    HWND counts_ = nullptr;
    HWND bar_ = nullptr;
    std::uint64_t total_bytes_;
    std::size_t total_files_;
    bool cancelled_ = false;
};
