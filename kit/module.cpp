// kit module: the module record and its registry of message loops.
#include "kit/module.h"

#include "kit/message_loop.h"

namespace kit {

// Gives the process one shared record, created on first use, that ties each running message loop
// to the thread it runs on. Registration, removal and lookup use the calling thread's id, so a
// parked exception reaches the loop of the thread where it was caught.
module& app_module() noexcept {
    static module record;
    return record;
}

void module::term() noexcept {
    // Drops only the pointers; the loops belong to whoever registered them.
    loops_.clear();
    instance_ = nullptr;
}

void module::add_message_loop(message_loop& loop) { loops_[GetCurrentThreadId()] = &loop; }

void module::remove_message_loop() noexcept { loops_.erase(GetCurrentThreadId()); }

message_loop* module::message_loop_of_this_thread() const noexcept {
    const auto found = loops_.find(GetCurrentThreadId());
    return found == loops_.end() ? nullptr : found->second;
}

void module::park_exception(std::exception_ptr error) noexcept {
    if (message_loop* loop = message_loop_of_this_thread()) {
        loop->park_exception(std::move(error));
        return;
    }
    OutputDebugStringA("fennrook: an exception left a window procedure on a thread without a loop\n");
}

}  // namespace kit
