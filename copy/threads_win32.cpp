// Threads and events on Windows: _beginthreadex, CreateEventA and the waits.
#include <windows.h>
#include <process.h>

#include "copy/manual_reset_event.h"
#include "copy/worker_thread.h"

// Rests events and worker threads on kernel handles, each closed by the struct that holds it. An
// event is one kernel object, so setting, resetting and waiting are single calls, and
// wait_for_either passes two handles to one wait. A worker is created suspended, its handle is
// stored, and only then is it resumed; wait and set_priority go through that handle, and the
// worker's destructor waits for the thread before the handle is closed.
struct manual_reset_event::platform_event {
    HANDLE handle = nullptr;
    ~platform_event() {
        if (handle != nullptr) CloseHandle(handle);
    }
};

manual_reset_event::manual_reset_event(initial_state state) : event_(std::make_unique<platform_event>()) {
    // The TRUE asks for manual reset: the event stays set, and lets every waiter through, until
    // ResetEvent.
    event_->handle = CreateEventA(nullptr, TRUE, state == initial_state::set ? TRUE : FALSE, nullptr);
}

manual_reset_event::~manual_reset_event() = default;
manual_reset_event::manual_reset_event(manual_reset_event&&) noexcept = default;
manual_reset_event& manual_reset_event::operator=(manual_reset_event&&) noexcept = default;

void manual_reset_event::set() { SetEvent(event_->handle); }

void manual_reset_event::reset() { ResetEvent(event_->handle); }

// A timeout of 0 tests without blocking, and a manual-reset event is not changed by the test.
bool manual_reset_event::is_set() const { return WaitForSingleObject(event_->handle, 0) == WAIT_OBJECT_0; }

void manual_reset_event::wait() const { WaitForSingleObject(event_->handle, INFINITE); }

first_event wait_for_either(const manual_reset_event& first, const manual_reset_event& second) {
    // When both are set the lowest index is reported, which is the first.
    const HANDLE handles[2] = {first.event_->handle, second.event_->handle};
    const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    return result == WAIT_OBJECT_0 + 1 ? first_event::second : first_event::first;
}

struct worker_thread::platform_thread {
    HANDLE handle = nullptr;
    unsigned identifier = 0;

    ~platform_thread() {
        // Closing the handle does not end the thread.
        if (handle != nullptr) CloseHandle(handle);
    }

    static unsigned __stdcall entry(void* owner) {
        return worker_thread::thread_body(*static_cast<worker_thread*>(owner));
    }
};

// Here, where the platform thread is a complete type.
worker_thread::worker_thread() = default;

worker_thread::~worker_thread() {
    // The thread works on this object through the owner pointer, so it must be over before the
    // object goes.
    if (thread_) wait(0);
}

bool worker_thread::start() {
    // The runtime's own thread start, so that its per-thread data is set up;
    // suspended until the handle is kept, as run may ask for its own priority.
    thread_ = std::make_unique<platform_thread>();
    const std::uintptr_t handle =
        _beginthreadex(nullptr, 0, &platform_thread::entry, this, CREATE_SUSPENDED, &thread_->identifier);
    // _beginthreadex reports failure as 0, and unlike _beginthread it leaves closing the handle to
    // the caller, here platform_thread.
    if (handle == 0) {
        thread_.reset();
        return false;
    }
    thread_->handle = reinterpret_cast<HANDLE>(handle);
    ResumeThread(thread_->handle);
    return true;
}

bool worker_thread::wait(std::uint32_t milliseconds) {
    if (!thread_) return true;
    // 0 is turned into INFINITE, as Win32 would take it as a mere test. An ended thread's handle
    // stays signalled, so waiting again succeeds at once.
    return WaitForSingleObject(thread_->handle, milliseconds == 0 ? INFINITE : milliseconds) == WAIT_OBJECT_0;
}

bool worker_thread::set_priority(int priority) {
    return thread_ && SetThreadPriority(thread_->handle, priority) != FALSE;
}

void* worker_thread::native_handle() const noexcept { return thread_ ? thread_->handle : nullptr; }

unsigned available_cores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // The process mask can be 0 when the process spans several processor groups; the system's
    // count is used then.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        // Each round clears the lowest set bit: 1101 becomes 1100, 1000, then 0, which counts 3
        // cores.
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}
