// The kit's notification and context-menu tables, subclasses that reach their owners
// without any process-wide pointer, and the wait that keeps serving sent messages.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kit/handles.h"
#include "kit/message_map.h"
#include "kit/modal_wait.h"
#include "kit/module.h"
#include "kit/subclass.h"

namespace {

// Each member notes its name and argument in calls, and the two notification members return
// different numbers, so a test can tell from the owner and the result which table entry ran.
struct table_owner {
    std::vector<std::string> calls;
    LRESULT first(NMHDR& h) {
        calls.push_back("first " + std::to_string(h.idFrom));
        return 11;
    }
    LRESULT second(NMHDR& h) {
        calls.push_back("second " + std::to_string(h.idFrom));
        return 22;
    }
    void menu(HWND, POINT at) { calls.push_back("menu " + std::to_string(at.x) + "," + std::to_string(at.y)); }
};

// The table holds one code under two controls and one control under two codes, so a lookup that
// compared only half of the pair would pick a wrong entry. Control 1001 with TVN_GETDISPINFOA, for
// example, has to pass over the first entry, whose code matches, and end with 22 from the second.
TEST(kit_notify_map, a_notification_goes_to_the_entry_of_its_control_and_code) {
    const kit::notify_entry<table_owner> table[] = {
        {1000, static_cast<UINT>(TVN_GETDISPINFOA), &table_owner::first},
        {1001, static_cast<UINT>(TVN_GETDISPINFOA), &table_owner::second},
        {1000, static_cast<UINT>(TVN_SELCHANGEDA), &table_owner::second},
    };
    struct notify_case {
        const char* description;
        UINT_PTR control;
        UINT code;
        bool handled;
        // For the unhandled cases this is -7, the value the loop puts in result beforehand: a miss
        // must leave the caller's result untouched.
        LRESULT result;
        std::vector<std::string> calls;
    } cases[] = {
        {"first control, first code", 1000, static_cast<UINT>(TVN_GETDISPINFOA), true, 11, {"first 1000"}},
        {"same code, other control", 1001, static_cast<UINT>(TVN_GETDISPINFOA), true, 22, {"second 1001"}},
        {"same control, other code", 1000, static_cast<UINT>(TVN_SELCHANGEDA), true, 22, {"second 1000"}},
        {"a code nobody asked for", 1000, static_cast<UINT>(NM_CLICK), false, -7, {}},
        {"a control nobody asked for", 59393, static_cast<UINT>(TVN_GETDISPINFOA), false, -7, {}},
    };
    for (const notify_case& c : cases) {
        SCOPED_TRACE(c.description);
        // A new owner for each case keeps the calls of earlier cases out of the comparison.
        table_owner owner;
        NMHDR header{nullptr, c.control, c.code};
        LRESULT result = -7;
        EXPECT_EQ(kit::dispatch_notify<table_owner>(owner, table, header, result), c.handled);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(owner.calls, c.calls);
    }
}

// Child windows with control numbers, under a parent that lives for one test.
class kit_windows : public ::testing::Test {
protected:
    // The parent has to exist before child() runs, because child() reads the member. No window
    // here has WS_VISIBLE, so nothing shows on the screen.
    kit_windows() {
        kit::app_module().init(GetModuleHandleA(nullptr));
        parent = CreateWindowExA(0, WC_STATICA, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        first = child(1000);
        second = child(1001);
    }
    // Destroying the parent also destroys its children, so first and second need no call of their
    // own. Locals of a test body, such as its subclasses, are already gone by then.
    ~kit_windows() override { DestroyWindow(parent); }

    // For a WS_CHILD window the menu argument carries the control number. The step through INT_PTR
    // widens the int to pointer size before the cast.
    HWND child(int id) const {
        return CreateWindowExA(0, WC_STATICA, "", WS_CHILD, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    HWND parent = nullptr;
    HWND first = nullptr;
    HWND second = nullptr;
};

TEST_F(kit_windows, a_context_menu_request_goes_to_the_entry_of_its_control) {
    const kit::context_menu_entry<table_owner> table[] = {{1001, &table_owner::menu}};
    struct menu_case {
        const char* description;
        HWND window;
        // MAKELPARAM puts x in the low and y in the high 16 bits. In the keyboard case all bits
        // are set, and the halves must be read as signed to give -1,-1; unsigned they would be
        // 65535,65535.
        LPARAM where;
        bool handled;
        std::vector<std::string> calls;
    } cases[] = {
        {"the mouse over the control", second, MAKELPARAM(30, 40), true, {"menu 30,40"}},
        {"the keyboard: no point", second, static_cast<LPARAM>(-1), true, {"menu -1,-1"}},
        {"another control", first, MAKELPARAM(30, 40), false, {}},
        {"no window", nullptr, MAKELPARAM(30, 40), false, {}},
    };
    for (const menu_case& c : cases) {
        SCOPED_TRACE(c.description);
        table_owner owner;
        // The message is addressed to the parent, while wparam names the window that was clicked.
        // The entry is therefore chosen by that window's control number, and a null window has
        // none to match.
        const kit::message m{parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.window), c.where};
        EXPECT_EQ(kit::dispatch_context_menu<table_owner>(owner, table, m), c.handled);
        EXPECT_EQ(owner.calls, c.calls);
    }
}

// Numbers from WM_APP upwards are left to applications, so the static control gives this one no
// meaning of its own.
constexpr UINT probe_message = WM_APP + 7;

// Counts the probe messages of the windows it subclassed, and swallows those with wparam 1.
class counting_owner final : public kit::subclass_owner {
public:
    // The window is recorded before the choice, so swallowed and forwarded probes both count. The
    // answer 77 is returned without asking the previous procedure, which shows the sender that the
    // owner's result comes back unchanged.
    LRESULT subclass_message(const kit::window_subclass& s, UINT id, WPARAM wparam, LPARAM lparam) override {
        if (id == probe_message) {
            seen.push_back(s.window());
            if (wparam == 1) return 77;
        }
        return s.call_previous(id, wparam, lparam);
    }
    std::vector<HWND> seen;
};

TEST_F(kit_windows, each_subclass_reaches_its_own_owner_and_restore_gives_the_window_back) {
    // Read before attach, as the value that restore must bring back.
    const LONG_PTR own_procedure = GetWindowLongPtrA(first, GWLP_WNDPROC);
    counting_owner owner_a;
    counting_owner owner_b;
    kit::window_subclass a;
    kit::window_subclass b;
    ASSERT_TRUE(a.attach(first, owner_a));
    ASSERT_TRUE(b.attach(second, owner_b));
    // The refused temporary is destroyed at the end of this statement. The probes below show that
    // neither its attempt nor its end disturbed the subclass that a holds.
    EXPECT_FALSE(kit::window_subclass().attach(first, owner_b)) << "one subclass per window";

    EXPECT_EQ(SendMessageA(first, probe_message, 1, 0), 77);
    SendMessageA(second, probe_message, 0, 0);
    SendMessageA(first, probe_message, 0, 0);
    EXPECT_EQ(owner_a.seen, (std::vector<HWND>{first, first}));
    EXPECT_EQ(owner_b.seen, (std::vector<HWND>{second}));

    // A moved subclass keeps serving the same window from its new place.
    kit::window_subclass moved = std::move(a);
    // Looking at a after the move is deliberate: the source must let go of the window, so that
    // only one object is left to restore it.
    EXPECT_EQ(a.window(), nullptr);
    SendMessageA(first, probe_message, 0, 0);
    EXPECT_EQ(owner_a.seen.size(), 3u);

    moved.restore();
    EXPECT_EQ(GetWindowLongPtrA(first, GWLP_WNDPROC), own_procedure);
    SendMessageA(first, probe_message, 0, 0);
    EXPECT_EQ(owner_a.seen.size(), 3u) << "a restored window no longer reaches its owner";
}

TEST_F(kit_windows, a_subclassed_window_that_is_destroyed_leaves_nothing_to_restore) {
    counting_owner owner;
    kit::window_subclass s;
    HWND doomed = child(1002);
    ASSERT_TRUE(s.attach(doomed, owner));
    // DestroyWindow sends its messages before it returns, so window() can be checked at once,
    // without a message loop.
    DestroyWindow(doomed);
    EXPECT_EQ(s.window(), nullptr);
    s.restore();  // nothing left to do, and nothing to crash on
}

// Replies to probe messages sent by another thread, which the wait must serve.
class reply_window final : public kit::subclass_owner {
public:
    LRESULT subclass_message(const kit::window_subclass& s, UINT id, WPARAM wparam, LPARAM lparam) override {
        if (id == probe_message) {
            ++served;
            return static_cast<LRESULT>(wparam) + 1;
        }
        return s.call_previous(id, wparam, lparam);
    }
    // Sent messages run in the thread that owns the window, here the test's thread, so the counter
    // needs no lock although the worker causes the calls.
    int served = 0;
};

TEST_F(kit_windows, the_wait_serves_sent_messages_until_the_object_is_signalled) {
    reply_window replies;
    kit::window_subclass s;
    ASSERT_TRUE(s.attach(first, replies));
    kit::kernel_handle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // A posted message goes to the queue instead of being sent. If the wait dispatched it, served
    // would be 4 and the PeekMessageA at the end would find nothing.
    PostMessageA(first, probe_message, 100, 0);

    // The worker blocks in SendMessage three times before it signals; a plain wait
    // here would never see the event.
    LRESULT last_answer = 0;
    // The two handles are copied into the lambda. last_answer is shared by reference, and the test
    // reads it only after join.
    std::thread worker([&, target = first, event = done.get()] {
        // A send to another thread's window returns only when that thread has run the procedure,
        // so SetEvent is reached only if the wait serves all three. The last wparam is 2, hence
        // the answer 3.
        for (WPARAM i = 0; i < 3; ++i) last_answer = SendMessageA(target, probe_message, i, 0);
        SetEvent(event);
    });
    EXPECT_EQ(kit::wait_serving_sent_messages(done.get(), 10000), kit::wait_outcome::signalled);
    worker.join();
    EXPECT_EQ(replies.served, 3) << "the posted message waits for the loop";
    EXPECT_EQ(last_answer, 3);

    MSG posted{};
    EXPECT_TRUE(PeekMessageA(&posted, first, probe_message, probe_message, PM_REMOVE));
}

TEST_F(kit_windows, the_wait_ends_when_its_time_is_up) {
    kit::kernel_handle never(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // Nobody signals this event, so only the 50 ms limit can end the wait. The null handle below
    // must give an outcome different from running out of time.
    EXPECT_EQ(kit::wait_serving_sent_messages(never.get(), 50), kit::wait_outcome::timed_out);
    EXPECT_EQ(kit::wait_serving_sent_messages(nullptr, 50), kit::wait_outcome::failed);
}

}  // namespace
