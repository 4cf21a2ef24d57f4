// The kit's message loop and window base: the idle re-arm rule, the order of message
// filters, the quit code, exceptions kept out of the system's frames, the loop registry,
// and the ordered message maps.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/message_loop.h"
#include "kit/message_map.h"
#include "kit/module.h"
#include "kit/window.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Drives the kit's message loop with posted messages and compares what handlers, filters and the
// window recorded. run() blocks until the quit code arrives, so a test either queues its messages
// beforehand, ending with quit_request, or posts them from a second thread. probe_window turns
// quit_request into PostQuitMessage and throw_request into an exception. The kit_loop fixture
// registers the loop for the test's thread. The message map tests at the end need neither window
// nor loop.
constexpr UINT quit_request = WM_APP + 1;
constexpr UINT throw_request = WM_APP + 2;

// A message-only window of our kit that records what is dispatched to it.
class probe_window final : public kit::window {
public:
    probe_window() {
        WNDCLASSEXA window_class{};
        window_class.lpszClassName = "kit_probe_window";
        kit::window::register_class(window_class);
        // A message-only window is not shown and gets no real mouse or paint input, so the tests
        // decide what arrives.
        create_window("kit_probe_window", HWND_MESSAGE, {0, 0, 0, 0}, "", 0, 0, nullptr);
    }
    // Destroying here, while the object is still a probe_window, lets its process_message see
    // WM_DESTROY. In the base destructor the override would no longer be reached.
    ~probe_window() override { destroy(); }

    std::vector<UINT> dispatched;
    int destroys = 0;

protected:
    bool process_message(kit::message& m, LRESULT& result) override {
        // Creation and destruction messages are left out, so the tests can compare the whole list.
        // The record is made before the throw below, so a throwing message is listed too.
        if (m.id >= WM_USER || m.id == WM_KEYDOWN) dispatched.push_back(m.id);
        if (m.id == quit_request) {
            // PostQuitMessage acts on the calling thread. A test on another thread therefore posts
            // quit_request to the window instead of calling it directly.
            PostQuitMessage(static_cast<int>(m.wparam));
            return true;
        }
        if (m.id == throw_request) throw std::runtime_error("thrown in a handler");
        if (m.id == WM_DESTROY) ++destroys;
        result = 0;
        return false;
    }
};

class counting_idle final : public kit::idle_handler {
public:
    // An auto-reset event that starts unsignalled: a successful wait consumes the signal, so the
    // next wait needs a new idle step.
    counting_idle() : went_idle_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~counting_idle() { CloseHandle(went_idle_); }
    bool on_idle(int pass) override {
        passes.push_back(pass);
        SetEvent(went_idle_);
        // The idle test expects pass numbers of 0 throughout, so this true must not lead to a
        // second pass within the same idle phase.
        return true;
    }
    bool wait(DWORD ms) const { return WaitForSingleObject(went_idle_, ms) == WAIT_OBJECT_0; }
    std::vector<int> passes;

private:
    HANDLE went_idle_;
};

class kit_loop : public ::testing::Test {
protected:
    kit_loop() { kit::app_module().init(GetModuleHandleA(nullptr)); }
    kit::message_loop loop;
    // Declared after loop, so the registration ends before the loop it refers to is destroyed.
    kit::loop_registration registered{loop};
};

// rearms tells whether at least one message of the burst makes the idle step due again; in "moves
// then a key" the key alone is enough.
struct idle_case {
    const char* description;
    std::vector<UINT> burst;
    bool rearms;
};

TEST_F(kit_loop, idle_step_runs_again_only_after_a_message_that_rearms_it) {
    probe_window target;
    counting_idle idle;
    loop.add_idle_handler(idle);
    const idle_case cases[] = {
        {"mouse moves", {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE}, false},
        {"non-client mouse move", {WM_NCMOUSEMOVE}, false},
        {"paint", {WM_PAINT}, false},
        {"system timer", {0x0118}, false},
        {"key press after the moves", {WM_KEYDOWN}, true},
        {"click", {WM_LBUTTONDOWN}, true},
        {"timer", {WM_TIMER}, true},
        {"a message of the program", {WM_USER + 7}, true},
        {"moves then a key", {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_KEYDOWN}, true},
    };
    std::vector<bool> went_idle_again;
    std::thread poster([&] {
        // This also uses up the first signal. Left standing, it would make the mouse move row look
        // as if it had re-armed the idle step.
        idle.wait(10000);  // the first idle phase of the run
        for (const idle_case& c : cases) {
            for (UINT id : c.burst) PostMessageA(target.handle(), id, 0, 0);
            // Waiting out a missing idle step takes a moment; a due one comes at once.
            went_idle_again.push_back(idle.wait(c.rearms ? 10000 : 300));
        }
        // Sent after the last row has been waited for, so the quit cannot cut that row short.
        PostMessageA(target.handle(), quit_request, 0, 0);
    });
    loop.run();
    // The thread fills went_idle_again and uses the window and the event, so it must finish before
    // the results are read and the locals go away.
    poster.join();
    // The loop belongs to the fixture and outlives this local handler, so the handler is taken out
    // while it still exists.
    loop.remove_idle_handler(idle);

    // Stops the test before the loop below indexes a list of the wrong length.
    ASSERT_EQ(went_idle_again.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].description);
        EXPECT_EQ(went_idle_again[i], cases[i].rearms);
    }
    for (int pass : idle.passes) EXPECT_EQ(pass, 0) << "each armed idle phase runs the handlers once";
}

class recording_filter final : public kit::message_filter {
public:
    recording_filter(std::string name, UINT consumes, std::vector<std::string>& log)
        : name_(std::move(name)), consumes_(consumes), log_(log) {}
    bool pre_translate_message(MSG& message) override {
        // Messages below WM_USER pass without a record, so the system's own traffic cannot disturb
        // the log.
        if (message.message < WM_USER) return false;
        log_.push_back(name_ + ":" + std::to_string(message.message - WM_USER));
        // True consumes the message: older filters do not see it and it is not dispatched.
        return message.message == consumes_;
    }

private:
    std::string name_;
    UINT consumes_;
    // A reference to one shared list, which makes the order of calls across both filters visible.
    std::vector<std::string>& log_;
};

TEST_F(kit_loop, filters_see_messages_newest_first_and_a_consumed_one_is_not_dispatched) {
    probe_window target;
    std::vector<std::string> log;
    recording_filter first("first", WM_USER + 1, log);
    recording_filter second("second", WM_USER + 2, log);
    loop.add_message_filter(first);
    loop.add_message_filter(second);
    // Queued before the loop starts, so run() meets them in exactly this order.
    for (UINT id : {WM_USER + 1, WM_USER + 2, WM_USER + 3}) PostMessageA(target.handle(), id, 0, 0);
    PostMessageA(target.handle(), quit_request, 0, 0);
    EXPECT_EQ(loop.run(), 0);
    loop.remove_message_filter(second);
    loop.remove_message_filter(first);

    // Message 1 passes the second filter and is consumed by the first. Message 2 stops at the
    // second filter, so "first:2" is missing. Message 3 and the quit request go through both.
    const std::vector<std::string> expected_log = {"second:1",
                                                   "first:1",
                                                   "second:2",
                                                   "second:3",
                                                   "first:3",
                                                   "second:" + std::to_string(quit_request - WM_USER),
                                                   "first:" + std::to_string(quit_request - WM_USER)};
    EXPECT_EQ(log, expected_log);
    const std::vector<UINT> expected_dispatch = {WM_USER + 3, quit_request};
    EXPECT_EQ(target.dispatched, expected_dispatch);
}

TEST_F(kit_loop, run_returns_the_quit_code) {
    probe_window target;
    // One loop runs four times in a row, so a finished run must not leave its quit behind. The -1
    // has to survive the trip through WPARAM and back to int.
    for (int code : {0, 1, 42, -1}) {
        SCOPED_TRACE(code);
        PostMessageA(target.handle(), quit_request, static_cast<WPARAM>(code), 0);
        EXPECT_EQ(loop.run(), code);
    }
}

TEST_F(kit_loop, exception_in_a_handler_comes_out_of_run_after_its_dispatch) {
    probe_window target;
    PostMessageA(target.handle(), throw_request, 0, 0);
    // Already queued when the exception is thrown. It has to wait there for the second run and not
    // get lost.
    PostMessageA(target.handle(), WM_USER + 9, 0, 0);
    EXPECT_THROW(loop.run(), std::runtime_error);
    // The window lives on and the loop runs again from where it left off.
    PostMessageA(target.handle(), quit_request, 5, 0);
    EXPECT_EQ(loop.run(), 5);
    // The message that threw is listed once, so it is not dispatched again, and the queued one
    // follows in the next run.
    const std::vector<UINT> expected = {throw_request, WM_USER + 9, quit_request};
    EXPECT_EQ(target.dispatched, expected);
}

TEST_F(kit_loop, exception_in_a_sent_message_without_a_loop_is_dropped) {
    // With no loop registered for this thread, nothing can pick up the exception later, so it has
    // to end inside the window procedure.
    kit::app_module().remove_message_loop();
    {
        probe_window target;
        EXPECT_NO_THROW(SendMessageA(target.handle(), throw_request, 0, 0));
        // Shows that the handler really ran: the message is recorded just before the throw.
        EXPECT_EQ(target.dispatched.size(), 1u);
    }
    // Put back so that the fixture's registration finds the state it set up when it ends.
    kit::app_module().add_message_loop(loop);
}

TEST_F(kit_loop, each_thread_finds_only_its_own_loop) {
    EXPECT_EQ(kit::app_module().message_loop_of_this_thread(), &loop);
    // Starts as a non-null pointer, so the null checked below must have been written by the other
    // thread.
    kit::message_loop* seen_elsewhere = &loop;
    std::thread other([&] { seen_elsewhere = kit::app_module().message_loop_of_this_thread(); });
    other.join();
    EXPECT_EQ(seen_elsewhere, nullptr);
}

TEST_F(kit_loop, window_object_destroyed_first_takes_its_window_without_running_handlers) {
    auto target = std::make_unique<probe_window>();
    HWND handle = target->handle();
    ASSERT_TRUE(IsWindow(handle));
    // Called on a complete object, so the WM_DESTROY handler still runs and the count is 1. The
    // second half of the test shows the opposite case.
    target->destroy();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(target->destroys, 1);
    EXPECT_EQ(target->handle(), nullptr) << "the tie ends with WM_NCDESTROY";

    // This class has no destructor of its own that calls destroy(). Its window therefore goes down
    // in the base destructor, when the override is no longer part of the object.
    struct quiet_window final : kit::window {
        explicit quiet_window(int& destroys) : destroys_(destroys) {
            WNDCLASSEXA window_class{};
            window_class.lpszClassName = "kit_quiet_window";
            kit::window::register_class(window_class);
            create_window("kit_quiet_window", HWND_MESSAGE, {0, 0, 0, 0}, "", 0, 0, nullptr);
        }
        bool process_message(kit::message& m, LRESULT&) override {
            if (m.id == WM_DESTROY) ++destroys_;
            return false;
        }
        // The counter lives in the test, because it is read after the object is gone.
        int& destroys_;
    };
    int destroys = 0;
    auto quiet = std::make_unique<quiet_window>(destroys);
    handle = quiet->handle();
    quiet.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(destroys, 0) << "no handler of a half-destroyed object may run";
}

struct map_owner {
    std::vector<std::string> calls;
    LRESULT passes(kit::message& m) {
        calls.push_back("passes");
        // Clearing handled sends the message on to the next matching entry, and the 1 returned
        // here must not become the result.
        m.handled = false;
        return 1;
    }
    LRESULT handles(kit::message&) {
        calls.push_back("handles");
        return 2;
    }
    LRESULT other(kit::message&) {
        calls.push_back("other");
        return 3;
    }
    void on_range(const kit::command& c) { calls.push_back("range " + std::to_string(c.id)); }
    void on_single(const kit::command& c) { calls.push_back("single " + std::to_string(c.id)); }
};

TEST(kit_message_map, entries_run_in_order_until_one_keeps_the_message) {
    // Three entries share WM_USER. The first passes it on, the second keeps it, and the last must
    // therefore not run.
    const kit::message_entry<map_owner> table[] = {
        {WM_USER, &map_owner::passes},
        {WM_USER + 1, &map_owner::other},
        {WM_USER, &map_owner::handles},
        {WM_USER, &map_owner::other},
    };
    struct dispatch_case {
        const char* description;
        UINT id;
        bool handled;
        LRESULT result;
        std::vector<std::string> calls;
    } cases[] = {
        {"a passing entry hands on to the next", WM_USER, true, 2, {"passes", "handles"}},
        {"a message of its own", WM_USER + 1, true, 3, {"other"}},
        {"no entry", WM_USER + 2, false, -7, {}},
    };
    for (const dispatch_case& c : cases) {
        SCOPED_TRACE(c.description);
        map_owner owner;
        kit::message m{nullptr, c.id, 0, 0};
        // A value that no handler returns. If no entry matches, it must come back unchanged.
        LRESULT result = -7;
        EXPECT_EQ(kit::dispatch<map_owner>(owner, table, m, result), c.handled);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(owner.calls, c.calls);
    }
}

TEST(kit_message_map, commands_go_to_the_first_entry_whose_range_holds_them) {
    // Both ends of a range belong to it, so 100 and 103 reach the first entry. 103 is also in the
    // second range, but the earlier entry wins.
    const kit::command_entry<map_owner> table[] = {
        {100, 103, &map_owner::on_range},
        {103, 103, &map_owner::on_single},
        {200, 200, &map_owner::on_single},
    };
    // 99, 104 and 201 lie one step outside the ranges; they must be reported as not routed and
    // call nothing.
    struct command_case {
        WORD id;
        bool routed;
        std::vector<std::string> calls;
    } cases[] = {{100, true, {"range 100"}},
                 {103, true, {"range 103"}},
                 {200, true, {"single 200"}},
                 {99, false, {}},
                 {104, false, {}},
                 {201, false, {}}};
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.id);
        map_owner owner;
        EXPECT_EQ(kit::dispatch_command<map_owner>(owner, table, kit::command{c.id, 0, nullptr}), c.routed);
        EXPECT_EQ(owner.calls, c.calls);
    }
}

}  // namespace
