// worker_thread: a thread of its own that runs the object's run operation once per start.
#pragma once
#include <cstdint>
#include <memory>

// The processors this process may run on (its affinity), at least 1.
unsigned available_cores();

// Win32 thread priorities, as set_priority takes them.
inline constexpr int thread_priority_below_normal = -1;
inline constexpr int thread_priority_normal = 0;

class worker_thread {
public:
    worker_thread();
    // Waits without time-out for a started thread, then releases it. A derived
    // class must wait in its own destructor: run is gone once it is destroyed.
    virtual ~worker_thread();
    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;

    // Starts a new thread running run; a thread of an earlier start is released first.
    bool start();
    // True if no thread was started or it ended in time; 0 means no time-out.
    bool wait(std::uint32_t milliseconds);
    // A Win32 thread priority (thread_priority_...); true on success.
    bool set_priority(int priority);

#ifdef _WIN32
    // The thread's handle while one is held (null before the first start), for a
    // wait that must go on serving the window messages the thread sends.
    void* native_handle() const noexcept;
#endif

    // What run returned; read it after wait.
    std::uint32_t exit_code() const noexcept { return exit_code_; }

    struct platform_thread;

protected:
    virtual std::uint32_t run();

private:
    static std::uint32_t thread_body(worker_thread& self);

    std::uint32_t exit_code_ = 0;
    std::unique_ptr<platform_thread> thread_;
};
