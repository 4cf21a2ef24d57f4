// Threads and events on POSIX hosts: std::thread, and events made of a mutex and
// condition variables.
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "copy/manual_reset_event.h"
#include "copy/worker_thread.h"

namespace {

// Someone waiting for the first of several events; each event it waits for
// signals it when set.
struct event_waiter {
    std::mutex mutex;
    std::condition_variable woken;
    // Remembers a signal that arrives before the wait begins, which the condition variable alone
    // would lose.
    bool signalled = false;

    void signal() {
        std::lock_guard lock(mutex);
        signalled = true;
        woken.notify_all();
    }
};

}  // namespace

struct manual_reset_event::platform_event {
    // Mutable, with the waiter list, because waiting is const for the event's users yet has to
    // lock and register.
    mutable std::mutex mutex;
    mutable std::condition_variable became_set;
    bool state = false;
    // Not owned: each points to a waiter on the stack of a running wait_for_either.
    mutable std::vector<event_waiter*> waiters;

    void add_waiter(event_waiter* waiter) const {
        std::lock_guard lock(mutex);
        waiters.push_back(waiter);
    }
    void remove_waiter(event_waiter* waiter) const {
        std::lock_guard lock(mutex);
        waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
    }
    bool current() const {
        std::lock_guard lock(mutex);
        return state;
    }
};

manual_reset_event::manual_reset_event(initial_state state) : event_(std::make_unique<platform_event>()) {
    event_->state = state == initial_state::set;
}

manual_reset_event::~manual_reset_event() = default;
manual_reset_event::manual_reset_event(manual_reset_event&&) noexcept = default;
manual_reset_event& manual_reset_event::operator=(manual_reset_event&&) noexcept = default;

void manual_reset_event::set() {
    std::lock_guard lock(event_->mutex);
    event_->state = true;
    event_->became_set.notify_all();
    // The event's mutex is still held here, and remove_waiter needs it too, so no waiter can leave
    // its stack frame while it is being signalled. The lock order is event first, then waiter.
    for (event_waiter* waiter : event_->waiters) waiter->signal();
}

void manual_reset_event::reset() {
    std::lock_guard lock(event_->mutex);
    event_->state = false;
}

bool manual_reset_event::is_set() const { return event_->current(); }

void manual_reset_event::wait() const {
    std::unique_lock lock(event_->mutex);
    // The predicate lets an event already set pass at once and sends the thread back to sleep
    // after a spurious wake-up, or when a reset came before it could run.
    event_->became_set.wait(lock, [this] { return event_->state; });
}

first_event wait_for_either(const manual_reset_event& first, const manual_reset_event& second) {
    event_waiter waiter;
    // Registered with both events before either is tested, so that a set from here on reaches the
    // waiter.
    first.event_->add_waiter(&waiter);
    second.event_->add_waiter(&waiter);
    first_event which;
    for (;;) {
        {
            // Cleared before the tests: cleared after them, a set in between would be wiped out
            // and the loop would sleep beside a set event. The lock is dropped before current()
            // takes an event's mutex, since set() takes the two in the opposite order.
            std::lock_guard lock(waiter.mutex);
            waiter.signalled = false;
        }
        // A set between these tests and the wait below has signalled the waiter.
        if (first.event_->current()) {
            which = first_event::first;
            break;
        }
        if (second.event_->current()) {
            which = first_event::second;
            break;
        }
        std::unique_lock lock(waiter.mutex);
        waiter.woken.wait(lock, [&] { return waiter.signalled; });
    }
    first.event_->remove_waiter(&waiter);
    second.event_->remove_waiter(&waiter);
    return which;
}

struct worker_thread::platform_thread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // std::thread has no timed join; this flag, together with changed, is what lets wait give up
    // after its timeout.
    bool finished = false;
    bool started = false;
    // The kernel's thread id, which setpriority takes; the thread writes it under the mutex before
    // it sets started.
    pid_t thread_id = 0;

    static void entry(worker_thread& owner, platform_thread& self) {
        {
            std::lock_guard lock(self.mutex);
            self.thread_id = static_cast<pid_t>(::syscall(SYS_gettid));
            self.started = true;
            self.changed.notify_all();
        }
        worker_thread::thread_body(owner);
        std::lock_guard lock(self.mutex);
        self.finished = true;
        self.changed.notify_all();
    }
};

// Here, where the platform thread is a complete type.
worker_thread::worker_thread() = default;

worker_thread::~worker_thread() {
    // Waits without limit: the thread uses this object, and destroying a std::thread that is still
    // joinable terminates the program.
    if (thread_) wait(0);
}

bool worker_thread::start() {
    // An earlier run is joined before its state is replaced, so a restart blocks until that run
    // has ended.
    if (thread_ && thread_->thread.joinable()) thread_->thread.join();
    // In place before the thread runs: run may ask for its own priority at once.
    thread_ = std::make_unique<platform_thread>();
    platform_thread& state = *thread_;
    try {
        // std::thread copies its arguments, hence std::ref; both objects must stay in place until
        // the thread ends.
        state.thread = std::thread(&platform_thread::entry, std::ref(*this), std::ref(state));
    } catch (const std::system_error&) {
        // With no platform thread left, wait returns true at once and set_priority returns false.
        thread_.reset();
        return false;
    }
    // The thread's id is what set_priority needs; it is known once the thread runs.
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return state.started; });
    return true;
}

bool worker_thread::wait(std::uint32_t milliseconds) {
    if (!thread_) return true;
    {
        std::unique_lock lock(thread_->mutex);
        const auto done = [this] { return thread_->finished; };
        // 0 means no time limit here, not a mere test.
        if (milliseconds == 0) {
            thread_->changed.wait(lock, done);
        } else if (!thread_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done)) {
            // The thread stays joinable after a timeout, so the caller can wait again.
            return false;
        }
    }
    // Once finished is set, only the tail of entry remains, so the join is short. After it
    // joinable is false, and a repeated wait passes straight through.
    if (thread_->thread.joinable() && thread_->thread.get_id() != std::this_thread::get_id()) thread_->thread.join();
    return true;
}

bool worker_thread::set_priority(int priority) {
    if (!thread_) return false;
    // Each Win32 step is two nice levels from the process's own; raising needs
    // rights the caller may lack.
    const int base = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    // From a base of 0, priority 2 gives nice -4 and -2 gives 4; -15 would give 30 and is held at
    // 19.
    const int nice_value = std::clamp(base - 2 * priority, -20, 19);
    // On Linux, PRIO_PROCESS with a thread id changes that one thread, not the whole process.
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread_->thread_id), nice_value) == 0;
}

unsigned available_cores() {
#ifdef CPU_COUNT
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores the affinity mask allows: bound to 4 of 16, the answer is 4. If the call
    // fails, the count below is used.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const unsigned online = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell; callers get at least 1.
    return online > 0 ? online : 1;
}
