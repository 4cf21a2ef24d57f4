// kit module: the module record, the program's instance handle and the message loop of each thread.
#pragma once
#include <windows.h>

#include <exception>
#include <map>

namespace kit {

class message_loop;

class module {
public:
    module() = default;
    module(const module&) = delete;
    module& operator=(const module&) = delete;

    void init(HINSTANCE instance) noexcept { instance_ = instance; }
    void term() noexcept;

    // Every resource is loaded from here.
    HINSTANCE instance() const noexcept { return instance_; }

    // The loop registry, keyed by the calling thread.
    void add_message_loop(message_loop& loop);
    void remove_message_loop() noexcept;
    message_loop* message_loop_of_this_thread() const noexcept;

    // For the window and dialog procedures: hands an exception to the loop of this
    // thread, or drops it (with a trace) when the thread runs no loop of ours.
    void park_exception(std::exception_ptr error) noexcept;

private:
    HINSTANCE instance_ = nullptr;
    std::map<DWORD, message_loop*> loops_;
};

// The process-wide module record.
module& app_module() noexcept;

// Runs work for a system callback. The system's frames cannot carry our
// exceptions, so one is parked for the loop to rethrow; false when work threw.
template <typename Work>
bool run_guarded(Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        app_module().park_exception(std::current_exception());
        return false;
    }
}

// Keeps a loop registered for the calling thread while it lives.
class loop_registration {
public:
    explicit loop_registration(message_loop& loop) { app_module().add_message_loop(loop); }
    ~loop_registration() { app_module().remove_message_loop(); }
    loop_registration(const loop_registration&) = delete;
    loop_registration& operator=(const loop_registration&) = delete;
};

}  // namespace kit
