// The thread and event seam: manual-reset events, the wait for the first of
// two, and the worker thread's start, wait and exit code.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "copy/manual_reset_event.h"
#include "copy/worker_thread.h"

namespace {

using state = manual_reset_event::initial_state;

// A manual-reset event keeps its state through a wait, so only reset() may clear it. Were a wait
// to consume the signal, the second wait below would hang, as no other thread exists to set the
// event again.
TEST(manual_reset_event, stays_set_until_reset) {
    manual_reset_event event(state::clear);
    EXPECT_FALSE(event.is_set());
    event.set();
    EXPECT_TRUE(event.is_set());
    event.wait();  // returns at once, and again
    event.wait();
    EXPECT_TRUE(event.is_set());
    event.reset();
    EXPECT_FALSE(event.is_set());
    EXPECT_TRUE(manual_reset_event(state::set).is_set());
}

// The test does not order set() and wait(): the waiter may already be blocked or may not have
// reached its wait yet. Both orders must end, because an event set early is still set when the
// waiter arrives. The flag is read only after join().
TEST(manual_reset_event, wakes_a_waiting_thread) {
    manual_reset_event event(state::clear);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.wait();
        woke = true;
    });
    event.set();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(wait_for_either, reports_the_first_when_both_are_set) {
    struct row {
        const char* description;
        state first;
        state second;
        first_event expected;
    };
    const row rows[] = {
        {"first set", state::set, state::clear, first_event::first},
        {"second set", state::clear, state::set, first_event::second},
        {"both set", state::set, state::set, first_event::first},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.description);
        manual_reset_event first(r.first);
        manual_reset_event second(r.second);
        // Both events have their final state before the call, so the wait returns at once and only
        // the choice between them is tested.
        EXPECT_EQ(wait_for_either(first, second), r.expected);
    }
}

TEST(wait_for_either, wakes_for_either_event_set_later) {
    for (const first_event which : {first_event::first, first_event::second}) {
        SCOPED_TRACE(which == first_event::first ? "first" : "second");
        manual_reset_event first(state::clear);
        manual_reset_event second(state::clear);
        // Starts as the wrong answer, so a wait that returned without a proper result could not
        // pass by chance. The waiter writes this plain variable and the test reads it only after
        // join(), which orders the two accesses.
        first_event got = which == first_event::first ? first_event::second : first_event::first;
        std::thread waiter([&] { got = wait_for_either(first, second); });
        (which == first_event::first ? first : second).set();
        waiter.join();
        EXPECT_EQ(got, which);
    }
}

// Runs until its gate opens, then returns how often it has run.
class gated_worker : public worker_thread {
public:
    // run() uses the members of this class, so the thread must have ended before they are
    // destroyed. Opening the gate first lets a blocked run() return; without that, the wait would
    // not end when a failed ASSERT leaves a test early.
    ~gated_worker() override {
        gate.set();
        wait(0);
    }
    manual_reset_event gate{state::clear};
    std::atomic<int> runs{0};
    std::atomic<bool> priority_lowered{false};

protected:
    std::uint32_t run() override {
        priority_lowered = set_priority(thread_priority_below_normal);
        gate.wait();
        // The counter is raised before it is read: the first run returns 1 + 40 = 41, the second 2
        // + 40 = 42.
        return static_cast<std::uint32_t>(++runs) + 40;
    }
};

TEST(worker_thread, wait_times_out_while_running_and_keeps_the_exit_code) {
    gated_worker worker;
    EXPECT_TRUE(worker.wait(1)) << "nothing started yet";
    ASSERT_TRUE(worker.start());
    EXPECT_FALSE(worker.wait(20)) << "the gate is still closed";
    worker.gate.set();
    EXPECT_TRUE(worker.wait(0));
    EXPECT_EQ(worker.exit_code(), 41u);
    EXPECT_TRUE(worker.priority_lowered);

    // The gate was never reset, so this run passes it without blocking. The counter belongs to the
    // object and not to the thread, hence 42 next.
    ASSERT_TRUE(worker.start()) << "a second start runs run again";
    EXPECT_TRUE(worker.wait(0));
    EXPECT_EQ(worker.exit_code(), 42u);
}

TEST(worker_thread, base_run_returns_zero) {
    worker_thread worker;
    ASSERT_TRUE(worker.start());
    EXPECT_TRUE(worker.wait(0));
    EXPECT_EQ(worker.exit_code(), 0u);
}

}  // namespace
