// drag_reading: the worker, the message pump of a drop's reads and the progress.
#include "views/win32/drag_reading.h"

// Runs the reads of a drop on one worker thread while the thread that made this object waits and
// serves messages. read asks paced whether to go that way or to call straight through. A job and
// its result pass under the mutex: wake_ tells the worker of a job, and the event tells the
// waiting thread that it is done. Reads are paced only between drag_started and drag_ended, and
// drag_ended or the destructor enables the frame again.
drag_reading::drag_reading(HWND frame, std::uint64_t total_bytes, std::size_t total_files)
    : frame_(frame), total_bytes_(total_bytes), total_files_(total_files) {
    // Auto-reset, so the wait that sees it set also clears it for the next read. Without the
    // event, paced is false and reads go direct.
    done_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

drag_reading::~drag_reading() {
    end_pacing();
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so it cannot fall between the worker's test and its sleep and be
        // missed.
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void drag_reading::drag_started() { in_drag_ = true; }

void drag_reading::drag_ended() {
    in_drag_ = false;
    end_pacing();
}

void drag_reading::end_pacing() {
    // The frame first, so that activation goes back to it and not to another program.
    if (frame_disabled_) {
        EnableWindow(frame_, TRUE);
        frame_disabled_ = false;
    }
    if (progress_) {
        progress_.reset();
        if (IsWindow(frame_)) SetActiveWindow(frame_);
    }
}

bool drag_reading::paced() const noexcept {
    return in_drag_ && !async_ && GetCurrentThreadId() == thread_ && done_;
}

HRESULT drag_reading::read(const std::function<HRESULT()>& read, const std::wstring& name, std::uint64_t bytes) {
    if (!paced()) return read();
    // A cancel holds for the rest of the drop: later reads fail here without starting.
    if (cancelled_) return E_ABORT;
    const auto now = std::chrono::steady_clock::now();
    if (!first_read_) first_read_ = now;
    if (name != last_name_) {
        last_name_ = name;
        ++files_started_;
    }
    if (!frame_disabled_) {
        // The drop's reads serve this thread's messages: the frame paints but takes no input meanwhile.
        EnableWindow(frame_, FALSE);
        frame_disabled_ = true;
    }
    // Tested only as a read begins: with reads starting at 0, 600 and 1100 ms, the window appears
    // at the third.
    if (!progress_ && now - *first_read_ >= drag_progress_delay)
        progress_ = std::make_unique<drag_progress>(frame_, total_bytes_, total_files_);
    const HRESULT result = read_on_worker(read);
    bytes_done_ += bytes;
    if (progress_) {
        progress_->show(bytes_done_, files_started_, last_name_);
        if (progress_->cancelled()) cancelled_ = true;
    }
    return cancelled_ ? E_ABORT : result;
}

HRESULT drag_reading::read_on_worker(const std::function<HRESULT()>& read) {
    if (!worker_.joinable()) worker_ = std::thread([this] { worker_loop(); });
    {
        std::lock_guard lock(mutex_);
        // Only the address is handed over, so the function has to live until the worker is done
        // with it, which is why this thread waits below.
        job_ = &read;
    }
    wake_.notify_one();
    // Index 0 is the event and ends the loop; index 1 means messages are queued, which are served
    // before waiting again.
    HANDLE done = done_.get();
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) serve_messages();
    std::lock_guard lock(mutex_);
    return job_result_;
}

void drag_reading::serve_messages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The loop that ends the program is the frame's; it gets the message again.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (progress_ && progress_->take_message(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void drag_reading::worker_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition also catches a job set before the worker first got here, when its notify
        // woke nobody.
        wake_.wait(lock, [this] { return stopping_ || job_; });
        if (stopping_) return;
        const std::function<HRESULT()>* job = job_;
        lock.unlock();
        HRESULT result = E_FAIL;
        // The lock is released during the read. An exception leaving a thread's function would end
        // the program, so it becomes a failed result.
        try {
            result = (*job)();
        } catch (...) {
            result = STG_E_READFAULT;
        }
        lock.lock();
        job_result_ = result;
        // Cleared before the lock is given up, or the condition above would still hold and the
        // same job would run twice.
        job_ = nullptr;
        SetEvent(done_.get());
    }
}
