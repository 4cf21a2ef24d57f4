// received_files: the receiving end of a drag or a paste, as Explorer's is: the
// descriptors and contents a data object offers written into a folder, and a
// small window registered as a drop target that does so on a drop.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "kit/com_ptr.h"

// Makes the folders and writes the files the data object describes below
// `folder`, each with the size and modification time of its descriptor; folder
// times last. An empty text when all arrived, else what went wrong.
// `after_read`, when given, hears the bytes read so far after every read.
// `read_size` is what each Read asks for.
std::string write_offered_files(IDataObject* data, const std::wstring& folder,
                                const std::function<void(std::uint64_t)>& after_read = {},
                                std::size_t read_size = 40000);

// How the target reads a drop: inside Drop, on the thread of the drag (as a
// target that ignores the async offer), or on a thread of its own after Drop
// returned, when the data object offers async transfer (as Explorer does).
enum class drop_reading { in_drop, own_thread };

// A window of its own at a place on the screen, registered with RegisterDragDrop.
class test_drop_target {
public:
    test_drop_target(const std::wstring& folder, RECT place, drop_reading reading = drop_reading::in_drop);
    ~test_drop_target();
    test_drop_target(const test_drop_target&) = delete;
    test_drop_target& operator=(const test_drop_target&) = delete;

    HWND window() const noexcept { return window_; }
    bool registered() const noexcept { return registered_; }
    // Counts, set on the UI thread and read by a test's script thread.
    int enters() const noexcept { return enters_; }
    int drops() const noexcept { return drops_; }
    // What write_offered_files said of the drop (UI thread; read after the drop).
    // Own thread: set once the thread has written everything; read after finished().
    const std::string& drop_error() const noexcept { return drop_error_; }

    // What each Read asks for; the shell of some systems reads a page at a time.
    void set_read_size(std::size_t bytes) noexcept { read_size_ = bytes; }
    // Own thread: the reading stops after `bytes`, as on a slow disk, until release().
    void hold_after(std::uint64_t bytes) noexcept { hold_after_ = bytes; }
    void release();
    bool holding() const noexcept { return holding_; }
    // Own thread: the drop was read to its end (or failed) and EndOperation was called.
    bool finished() const noexcept { return finished_; }
    // Own thread: Drop took the async offer.
    bool went_async() const noexcept { return went_async_; }

private:
    class target;
    friend class target;
    void show_state(const wchar_t* text);
    void read_on_own_thread(IStream* marshaled);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    std::wstring folder_;
    HWND window_ = nullptr;
    kit::com_ptr<IDropTarget> target_;
    bool registered_ = false;
    std::atomic<int> enters_{0};
    std::atomic<int> drops_{0};
    std::string drop_error_;
    drop_reading reading_;
    std::size_t read_size_ = 40000;
    std::thread reader_;
    kit::com_ptr<IUnknown> operation_;  // the data object's async side, ended on this thread
    std::atomic<std::uint64_t> hold_after_{0};
    std::atomic<bool> holding_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> went_async_{false};
};
