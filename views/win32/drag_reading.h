// drag_reading: how the streams of a drag are read when the drop target reads
// them on the window's own thread (one that does not take the drag's async
// offer): on a worker, while this thread keeps the window painting with the
// frame disabled, and with a progress and Cancel once it takes long. A target
// that reads on its own thread, or any read after the drag, reads directly.
#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kit/handles.h"
#include "views/win32/drag_progress.h"

// Drops that read for longer than this on the window's thread show the progress.
inline constexpr std::chrono::milliseconds drag_progress_delay{1000};

class drag_reading {
public:
    // `frame` is the window the drag began in; the totals are what the drag offers.
    drag_reading(HWND frame, std::uint64_t total_bytes, std::size_t total_files);
    ~drag_reading();
    drag_reading(const drag_reading&) = delete;
    drag_reading& operator=(const drag_reading&) = delete;

    // Around DoDragDrop: reads on this thread in between are the drop's own.
    void drag_started();
    void drag_ended();
    // The target took the async offer: it reads on a thread of its own.
    void went_async() noexcept { async_ = true; }

    // One read of `bytes` bytes of the file `name`, made by `read` (which gives
    // the HRESULT of the read); E_ABORT once the user cancelled the drop.
    HRESULT read(const std::function<HRESULT()>& read, const std::wstring& name, std::uint64_t bytes);

private:
    bool paced() const noexcept;
    // Runs `read` on the worker while this thread serves its messages.
    HRESULT read_on_worker(const std::function<HRESULT()>& read);
    void serve_messages();
    void worker_loop();
    void end_pacing();

    HWND frame_;
    std::uint64_t total_bytes_;
    std::size_t total_files_;
    DWORD thread_ = GetCurrentThreadId();
    // Read by every stream's Read, whichever thread makes it.
    std::atomic<bool> in_drag_{false};
    std::atomic<bool> async_{false};
    bool cancelled_ = false;
    bool frame_disabled_ = false;
    std::optional<std::chrono::steady_clock::time_point> first_read_;
    std::uint64_t bytes_done_ = 0;
    std::size_t files_started_ = 0;
    std::wstring last_name_;
    std::unique_ptr<drag_progress> progress_;

    // The worker and the one read it is given at a time.
    kit::kernel_handle done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<HRESULT()>* job_ = nullptr;
    HRESULT job_result_ = S_OK;
    bool stopping_ = false;
    std::thread worker_;
};
