// The About box under Wine: its texts, the links' targets, colours, cursor and procedures,
// the ways it closes, and command ID_APP_ABOUT of the frame. Pictures of it are left under the
// build folder for people to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kit/handles.h"
#include "kit/module.h"
#include "resources/resource_ids.h"
#include "shell/about_box.h"
#include "shell/about_links.h"
#include "shell/about_texts.h"
#include "shell/hand_cursor.h"
#include "tests/shell/frame_fixture.h"
#include "tests/shell/shell_test_support.h"

namespace {

// What a box returns when nothing in the test closed it.
constexpr INT_PTR left_open = 4242;

// Runs `steps` on this thread from inside the box's own modal loop, once the box shows.
// The steps close the box; a box still open five seconds later is ended with left_open.
struct box_session {
    // Not owned: run_box points it at the caller's box, and the timer asks it for the window
    // handle, which is null until the dialog exists.
    about_box* box = nullptr;
    std::function<void(HWND)> steps;
    bool ran = false;
    // Taken just before the steps start, so time spent inside the steps counts towards the five
    // seconds.
    std::chrono::steady_clock::time_point ran_at;
};
// A timer procedure receives no context pointer, so the session reaches take_step through this
// global. It is set only while run_box is running, which allows one box at a time.
box_session* running_session = nullptr;

// Called every 30 ms by whichever message loop runs on this thread, here the box's modal loop.
// Ticks that find no visible dialog do nothing; the first one that does runs the steps, and later
// ones only watch the time limit.
void CALLBACK take_step(HWND, UINT, UINT_PTR, DWORD) {
    box_session* session = running_session;
    if (!session) return;
    const HWND dialog = session->box->handle();
    if (!dialog || !IsWindowVisible(dialog)) return;
    if (!session->ran) {
        // Set before the steps run, because steps that pump messages can let another tick in. That
        // nested tick then finds ran true and cannot start the steps a second time.
        session->ran = true;
        session->ran_at = std::chrono::steady_clock::now();
        session->steps(dialog);
    } else if (std::chrono::steady_clock::now() - session->ran_at > std::chrono::seconds(5)) {
        // Without this a box that its steps failed to close would hang the whole test run. The
        // value 4242 differs from IDOK and IDCANCEL, so tests that compare the result fail.
        EndDialog(dialog, left_open);
    }
}

// Blocks until the box has closed and returns its result. The session lives on this stack frame,
// so the timer is stopped and the global cleared before returning. Anything a test wants to know
// about the dialog's windows must be collected inside `steps`, while they still exist.
INT_PTR run_box(about_box& box, std::function<void(HWND)> steps, HWND owner = nullptr) {
    box_session session;
    session.box = &box;
    session.steps = std::move(steps);
    running_session = &session;
    // With no window given, SetTimer ignores the id passed in and returns a new one, which
    // KillTimer needs later. The ticks arrive in the thread's queue, so the modal loop inside
    // box.run dispatches them.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, take_step);
    const INT_PTR result = box.run(owner);
    KillTimer(nullptr, timer);
    // KillTimer does not remove a WM_TIMER already in the queue. If one is dispatched later,
    // take_step sees the null and returns instead of touching the dead session.
    running_session = nullptr;
    EXPECT_TRUE(session.ran) << "the box never showed";
    return result;
}

// BM_CLICK makes the button act out a press and a release, so its parent gets the same BN_CLICKED
// as from a mouse. The message is sent, not posted, so it has been handled by the time this
// returns.
void press_ok(HWND dialog) { SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); }

// Sends press and release straight to the control at client point (2, 2), so neither the real
// pointer nor a covering window matters. Both are handled before this returns, and callers can
// check the effects at once.
void click(HWND control) {
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

class memory_dc {
public:
    memory_dc() : dc_(CreateCompatibleDC(nullptr)) {}
    ~memory_dc() { DeleteDC(dc_); }
    // Copying is ruled out because two owners would delete the same DC.
    memory_dc(const memory_dc&) = delete;
    memory_dc& operator=(const memory_dc&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HDC dc_;
};

// What the dialog sets up for painting `control`, from a DC that starts opaque and grey.
struct control_paint {
    COLORREF text;
    int background_mode;
    HGDIOBJ brush;
};

// Plays the part of a static control about to paint: the dialog answers with a brush and leaves
// its colour and background mode in the DC, from which they are read back. Nothing is drawn, so a
// bare memory DC will do.
control_paint paint_asked_for(HWND dialog, HWND control) {
    memory_dc dc;
    // RGB(1, 2, 3) is none of the link colours, so a dialog that leaves the text colour alone
    // cannot pass for one that set it.
    SetTextColor(dc.get(), RGB(1, 2, 3));
    SetBkMode(dc.get(), OPAQUE);
    const LRESULT brush =
        SendMessageA(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(control));
    return {GetTextColor(dc.get()), GetBkMode(dc.get()), reinterpret_cast<HGDIOBJ>(brush)};
}

// The transparent mode and the hollow brush belong together: the first keeps the letters from
// filling their cells, the second keeps the control from filling its field. Stock objects have
// fixed handles, so comparing handles is enough.
void expect_link_paint(HWND dialog, int link, COLORREF colour) {
    const control_paint paint = paint_asked_for(dialog, GetDlgItem(dialog, link));
    EXPECT_EQ(paint.text, colour);
    EXPECT_EQ(paint.background_mode, TRANSPARENT);
    EXPECT_EQ(paint.brush, GetStockObject(HOLLOW_BRUSH));
}

// Opens nothing: remembers the targets and answers as told.
struct recording_opener {
    // Read anew at each call, so a test can change the answer between clicks while the box already
    // holds the opener.
    bool succeeds = true;
    std::vector<std::string> targets;

    // The returned function captures this object by pointer, so the recorder has to outlive the
    // box that uses it; the tests declare it first. Targets are stored as strings, so they stay
    // readable after the caller's buffer is gone.
    link_opener opener() {
        return [this](const char* target) {
            targets.emplace_back(target);
            return succeeds;
        };
    }
};

// Every test starts with links no one has clicked and leaves the process's links as it found them.
class about_box_test : public ::testing::Test {
protected:
    about_box_test() {
        kit::app_module().init(GetModuleHandleA(nullptr));
        // Members are initialised before this body runs, so saved_ already holds the earlier
        // states when they are reset here. The states are shared by all boxes in the process, and
        // without the reset one test's clicks would colour the links of the next.
        about_box::link_states() = {};
    }
    ~about_box_test() override { about_box::link_states() = saved_; }

private:
    about_link_states saved_ = about_box::link_states();
};

TEST(about_texts, version_line_ends_with_the_build_in_parentheses) {
    EXPECT_EQ(version_line(), "Fennrook version 1.0 (build 35)");
    EXPECT_EQ(build_number, 35u);
}

TEST(about_texts, mail_link_names_the_maker_and_build_35_in_its_subject) {
    EXPECT_STREQ(mail_link_target().data(), "mailto:Quorvane <fen@quorvane.test>?subject=About Fennrook (build 35)");
}

TEST(about_texts, mail_link_formatting_stays_inside_its_buffer) {
    // 314 characters, which together with the 10 of "mailto:Q <" is meant to overrun the buffer.
    // The expected text is then the first mail_link_capacity - 1 characters, the last place being
    // kept for the terminating zero.
    const std::string long_address = std::string(300, 'a') + "@quorvane.test";
    struct format_case {
        const char* description;
        std::size_t size;
        std::string address;
        std::string expected;
    } cases[] = {
        {"fits with room to spare", mail_link_capacity, "x@y.test",
         "mailto:Q <x@y.test>?subject=About Fennrook (build 7)"},
        {"address longer than the buffer is cut at its end", mail_link_capacity, long_address,
         ("mailto:Q <" + long_address).substr(0, mail_link_capacity - 1)},
        {"one character of room holds only the terminating zero", 1, "x@y.test", ""},
        {"no room writes nothing", 0, "x@y.test", ""},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.description);
        constexpr char canary = '\x5A';
        // One byte longer than the largest span handed out, so there is a canary behind it in each
        // case: at index mail_link_capacity for the full size, at index 1 for size 1 and at index
        // 0 for size 0.
        std::vector<char> buffer(mail_link_capacity + 1, canary);
        format_mail_link(std::span<char>(buffer.data(), c.size), "Q", c.address.c_str(), 7);
        EXPECT_EQ(buffer[c.size], canary) << "the byte after the buffer is untouched";
        // With no room not even a terminating zero is written, so the buffer is not a string and
        // reading it as one would run past its end.
        if (c.size > 0) {
            EXPECT_EQ(std::string(buffer.data()), c.expected);
        }
    }
}

// The shades are written out here as numbers, while the box tests use the named constants; a
// changed shade therefore shows up in this test.
TEST(about_links, colours_follow_what_became_of_the_link) {
    struct colour_case {
        link_state state;
        COLORREF colour;
    } cases[] = {
        {link_state::unvisited, RGB(0, 0, 255)},
        {link_state::opened, RGB(128, 0, 128)},
        {link_state::failed, RGB(255, 0, 0)},
    };
    for (const colour_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(link_colour(c.state), c.colour);
    }
}

// Goes through the real shell rather than a recorder. The folder does not exist, so no program can
// start, and the false returned is what marks a link as failed in the box test further down.
TEST(about_links, the_shell_failing_to_open_a_target_is_a_failure) {
    EXPECT_FALSE(open_with_shell("C:\\fennrook-tests-no-such-folder\\no-such-file.fennrook"));
}

TEST(hand_cursor, help_viewer_is_in_the_windows_directory) {
    char folder[MAX_PATH] = {};
    // Zero means the call failed, and the comparison below would then be made against an empty
    // folder name.
    ASSERT_GT(GetWindowsDirectoryA(folder, MAX_PATH), 0u);
    EXPECT_EQ(help_viewer_path(), std::string(folder) + "\\winhlp32.exe");
}

// The one case that finds a cursor uses the test program itself, which carries the splitter cursor
// among its resources. The others fail for different reasons: no such resource, a library without
// it, no such file, and an empty path.
TEST(hand_cursor, a_cursor_is_copied_only_when_program_and_resource_exist) {
    char this_program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, this_program, MAX_PATH);
    char system_folder[MAX_PATH] = {};
    GetSystemDirectoryA(system_folder, MAX_PATH);
    struct cursor_case {
        const char* description;
        std::string program;
        UINT id;
        bool found;
    } cases[] = {
        {"this program's splitter cursor", this_program, IDC_SPLITTER_CURSOR, true},
        {"a cursor this program lacks", this_program, 4242, false},
        {"a library without that cursor", std::string(system_folder) + "\\kernel32.dll", help_viewer_hand_cursor,
         false},
        {"no such program", "C:\\fennrook-tests-no-such-folder\\winhlp32.exe", help_viewer_hand_cursor, false},
        {"no path", "", help_viewer_hand_cursor, false},
    };
    for (const cursor_case& c : cases) {
        SCOPED_TRACE(c.description);
        const kit::cursor_handle cursor = copy_program_cursor(c.program, c.id);
        EXPECT_EQ(static_cast<bool>(cursor), c.found);
        if (cursor) {
            ICONINFO info{};
            // Goes beyond a non-null handle: the system must still recognise it as a cursor after
            // copy_program_cursor has returned.
            ASSERT_TRUE(GetIconInfo(cursor.get(), &info));
            EXPECT_FALSE(info.fIcon) << "a cursor, not an icon";
            // GetIconInfo creates both bitmaps for the caller, who has to delete them. A
            // monochrome cursor has no colour bitmap, hence the checks for null.
            if (info.hbmMask) DeleteObject(info.hbmMask);
            if (info.hbmColor) DeleteObject(info.hbmColor);
        }
    }
}

TEST_F(about_box_test, hand_cursor_is_loaded_once_and_shown_over_the_links_only) {
    HCURSOR first = nullptr;
    {
        // This box is gone at the end of the inner block, so finding the same handle afterwards
        // shows that the cursor does not belong to a single box.
        about_box box;
        first = about_box::hand_cursor();
    }
    ASSERT_NE(first, nullptr) << "neither the help viewer nor the system has a hand here";
    about_box box;
    EXPECT_EQ(about_box::hand_cursor(), first) << "a later box keeps the first box's cursor";

    const INT_PTR result = run_box(box, [](HWND dialog) {
        struct place {
            const char* description;
            HWND window;
            bool hand;
        } places[] = {
            {"mail link", GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK), true},
            {"web link", GetDlgItem(dialog, IDC_ABOUT_WEB_LINK), true},
            {"OK button", GetDlgItem(dialog, IDOK), false},
            {"version line", GetDlgItem(dialog, IDC_ABOUT_VERSION), false},
            {"the dialog itself", dialog, false},
        };
        for (const place& p : places) {
            SCOPED_TRACE(p.description);
            // Starts each place from a cross. Otherwise the hand set for the web link would still
            // be showing when the OK button is tried, and that case would fail for the wrong
            // reason.
            SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32515)));  // IDC_CROSS, neither hand nor arrow
            // A control normally passes WM_SETCURSOR to its parent first, with the window under
            // the pointer in wParam. Sending it to the dialog directly tests that decision without
            // moving the real pointer.
            const LRESULT stopped = SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(p.window),
                                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            EXPECT_EQ(GetCursor() == about_box::hand_cursor(), p.hand);
            if (p.hand) {
                // A nonzero answer ends the handling. After a zero one the control would go on to
                // set its own class cursor and the hand would be lost. For the other places the
                // answer is left open.
                EXPECT_TRUE(stopped);
            }
        }
        press_ok(dialog);
    });
    EXPECT_EQ(result, IDOK);
}

// Empty when `control`'s text fits its field in its own font, else what it needs.
std::string overflow_of(HWND control) {
    const std::string text = shell_test::window_text(control);
    RECT field{};
    GetClientRect(control, &field);
    // The width is fixed to the field's and the height starts at zero, so DrawText wraps at that
    // width and reports the height needed. A 100x13 field whose text wraps into two 13-pixel lines
    // needs 26 and is reported. The width exceeds the field's only when a single word is too wide.
    RECT needed{0, 0, field.right, 0};
    kit::window_dc dc(control);
    // A fresh DC carries the system font, whose measurements would differ from what the control
    // draws with its own.
    kit::selected_object font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    DrawTextA(dc.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    if (needed.right <= field.right && needed.bottom <= field.bottom) return {};
    return "\"" + text + "\" needs " + std::to_string(needed.right) + "x" + std::to_string(needed.bottom) +
           " pixels, has " + std::to_string(field.right) + "x" + std::to_string(field.bottom);
}

TEST_F(about_box_test, box_shows_the_version_disclaimer_and_addresses_and_its_texts_fit) {
    about_box box;
    struct shown_text {
        const char* description;
        int control;
        std::string expected;
        // Filled in while the box shows and compared only after it has closed, since the controls
        // no longer exist by then.
        std::string seen = {};
        std::string overflow = {};
    } texts[] = {
        {"version line", IDC_ABOUT_VERSION, version_line()},
        {"disclaimer", IDC_ABOUT_DISCLAIMER, about_disclaimer},
        {"mail link shows the address it writes to", IDC_ABOUT_MAIL_LINK, maker_mail_address},
        {"web link shows the page's address", IDC_ABOUT_WEB_LINK, maker_web_address},
    };
    run_box(box, [&](HWND dialog) {
        for (shown_text& t : texts) {
            t.seen = shell_test::window_text(GetDlgItem(dialog, t.control));
            t.overflow = overflow_of(GetDlgItem(dialog, t.control));
        }
        press_ok(dialog);
    });
    for (const shown_text& t : texts) {
        SCOPED_TRACE(t.description);
        EXPECT_EQ(t.seen, t.expected);
        EXPECT_EQ(t.overflow, "");
    }
    EXPECT_TRUE(texts[0].seen.ends_with("(build 35)")) << texts[0].seen;
    // The link shows a short address but opens maker_web_page, so the first has to be part of the
    // second.
    EXPECT_NE(std::string(maker_web_page).find(maker_web_address), std::string::npos)
        << "the web link opens the page it shows";
}

// The order of the table matters. Each link passes through both success and failure, which shows
// that the latest opening decides the colour. The last row of each link also sets the states
// checked after the box: mail opened, web failed.
TEST_F(about_box_test, clicks_colour_each_link_by_its_last_opening_and_a_later_box_keeps_the_colours) {
    recording_opener recorder;
    const std::string mail_target = mail_link_target().data();
    struct click_case {
        const char* description;
        int link;
        bool opens;
        std::string target;
        COLORREF colour;
    } clicks[] = {
        {"mail opens", IDC_ABOUT_MAIL_LINK, true, mail_target, opened_link_colour},
        {"mail fails after a success", IDC_ABOUT_MAIL_LINK, false, mail_target, failed_link_colour},
        {"mail opens after a failure", IDC_ABOUT_MAIL_LINK, true, mail_target, opened_link_colour},
        {"web fails", IDC_ABOUT_WEB_LINK, false, maker_web_page, failed_link_colour},
        {"web opens after a failure", IDC_ABOUT_WEB_LINK, true, maker_web_page, opened_link_colour},
        {"web fails after a success", IDC_ABOUT_WEB_LINK, false, maker_web_page, failed_link_colour},
    };
    {
        about_box box(recorder.opener());
        run_box(box, [&](HWND dialog) {
            {
                SCOPED_TRACE("before any click");
                expect_link_paint(dialog, IDC_ABOUT_MAIL_LINK, unvisited_link_colour);
                expect_link_paint(dialog, IDC_ABOUT_WEB_LINK, unvisited_link_colour);
                const control_paint other = paint_asked_for(dialog, GetDlgItem(dialog, IDC_ABOUT_VERSION));
                // The text colour of other statics is not checked, but they must get an ordinary
                // brush and an opaque background, so the link handling may not catch each static
                // in the dialog.
                EXPECT_NE(other.brush, GetStockObject(HOLLOW_BRUSH)) << "other statics paint as usual";
                EXPECT_EQ(other.background_mode, OPAQUE);
            }
            for (const click_case& c : clicks) {
                SCOPED_TRACE(c.description);
                const HWND link = GetDlgItem(dialog, c.link);
                // Paints the link now and so empties its update region. Whatever GetUpdateRect
                // finds after the click was then invalidated by the click.
                UpdateWindow(link);
                recorder.succeeds = c.opens;
                recorder.targets.clear();
                click(link);
                // A failing ASSERT leaves only this lambda, so press_ok is skipped and take_step's
                // time limit closes the box.
                ASSERT_EQ(recorder.targets.size(), 1u) << "one press, one opening";
                EXPECT_EQ(recorder.targets[0], c.target);
                EXPECT_TRUE(GetUpdateRect(link, nullptr, FALSE)) << "the link is to be drawn again";
                expect_link_paint(dialog, c.link, c.colour);
            }
            press_ok(dialog);
        });
    }
    EXPECT_EQ(about_box::link_states().mail, link_state::opened);
    EXPECT_EQ(about_box::link_states().web, link_state::failed);

    recording_opener untouched;
    // A new box with a new recorder: the colours it shows can only come from the shared link
    // states. The empty target list at the end shows that opening and painting a box opens no
    // link.
    about_box reopened(untouched.opener());
    run_box(reopened, [](HWND dialog) {
        expect_link_paint(dialog, IDC_ABOUT_MAIL_LINK, opened_link_colour);
        expect_link_paint(dialog, IDC_ABOUT_WEB_LINK, failed_link_colour);
        press_ok(dialog);
    });
    EXPECT_TRUE(untouched.targets.empty());
}

TEST_F(about_box_test, a_link_the_shell_cannot_open_turns_red_and_stays_red) {
    // The shell itself, aimed at a file that does not exist: nothing starts.
    const auto failing_shell = [](const char*) {
        return open_with_shell("C:\\fennrook-tests-no-such-folder\\no-such-page.fennrook");
    };
    {
        about_box box(failing_shell);
        run_box(box, [](HWND dialog) {
            click(GetDlgItem(dialog, IDC_ABOUT_WEB_LINK));
            expect_link_paint(dialog, IDC_ABOUT_WEB_LINK, failed_link_colour);
            // The failure belongs to the clicked link alone; the other one keeps its unvisited
            // colour.
            expect_link_paint(dialog, IDC_ABOUT_MAIL_LINK, unvisited_link_colour);
            press_ok(dialog);
        });
    }
    about_box reopened(failing_shell);
    run_box(reopened, [](HWND dialog) {
        expect_link_paint(dialog, IDC_ABOUT_WEB_LINK, failed_link_colour);
        press_ok(dialog);
    });
}

TEST_F(about_box_test, esc_the_close_box_and_ok_close_the_box) {
    struct closing {
        const char* description;
        // The keys are posted rather than sent, because the modal loop turns Enter and Esc into
        // commands while taking messages from the queue; a key sent straight to the button would
        // bypass that. Posted messages are handled after the steps have returned.
        std::function<void(HWND)> close;
        INT_PTR result;
    } closings[] = {
        {"OK button", press_ok, IDOK},
        {"Enter key", [](HWND dialog) { PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_RETURN, 1); }, IDOK},
        {"Esc key", [](HWND dialog) { PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 1); }, IDCANCEL},
        {"close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"cancel with a notification of its own",
         [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 1), 0); }, IDCANCEL},
    };
    for (const closing& c : closings) {
        SCOPED_TRACE(c.description);
        about_box box;
        EXPECT_EQ(run_box(box, c.close), c.result);
        // The object outlives its window, and its handle must be null again once the box has
        // closed.
        EXPECT_EQ(box.handle(), nullptr);
    }
}

TEST_F(about_box_test, ok_without_the_click_notification_leaves_the_box_open) {
    about_box box;
    bool open_after = false;
    const INT_PTR result = run_box(box, [&](HWND dialog) {
        // Same command id as a click, but the notification only says that the button got the
        // focus. Cancel, by contrast, closes the box with a nonzero notification code too, as the
        // previous test shows.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_SETFOCUS),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        // Lets a close that was merely posted take effect before looking. Timer ticks may be
        // dispatched here as well, and the ran flag keeps them from repeating these steps.
        shell_test::drain_messages();
        open_after = IsWindow(dialog) && IsWindowVisible(dialog);
        press_ok(dialog);
    });
    EXPECT_TRUE(open_after);
    EXPECT_EQ(result, IDOK);
}

// Sees every link's WM_DESTROY on this thread and notes the procedure it then has.
struct destroy_watch {
    HHOOK hook = nullptr;
    std::vector<std::pair<int, LONG_PTR>> procedures_at_destroy;
};
// Like the timer, a hook procedure gets no context of its own. Null means that nothing is being
// recorded.
destroy_watch* watching = nullptr;

// A WH_CALLWNDPROC hook runs before the window's procedure gets the message, so the procedure read
// here is the one about to receive WM_DESTROY. A dialog gets its own WM_DESTROY before its
// children get theirs, which leaves it time to restore them first.
LRESULT CALLBACK note_destroy(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && watching && sent->message == WM_DESTROY) {
        const int id = GetDlgCtrlID(sent->hwnd);
        if (id == IDC_ABOUT_MAIL_LINK || id == IDC_ABOUT_WEB_LINK)
            watching->procedures_at_destroy.emplace_back(id, GetWindowLongPtrA(sent->hwnd, GWLP_WNDPROC));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST_F(about_box_test, links_get_their_own_procedures_back_before_they_go) {
    // An unrelated window of the same class gives the procedure a static has when nobody has
    // subclassed it. It is destroyed before the hook is set, so it leaves no record.
    const HWND plain = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    const LONG_PTR static_procedure = GetWindowLongPtrA(plain, GWLP_WNDPROC);
    DestroyWindow(plain);

    destroy_watch watch;
    // The hook covers this thread alone and its procedure lies in this process, so no module
    // handle is needed.
    watch.hook = SetWindowsHookExA(WH_CALLWNDPROC, note_destroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(watch.hook, nullptr);
    watching = &watch;
    std::vector<LONG_PTR> while_shown;
    about_box box;
    run_box(box, [&](HWND dialog) {
        for (int link : {IDC_ABOUT_MAIL_LINK, IDC_ABOUT_WEB_LINK})
            while_shown.push_back(GetWindowLongPtrA(GetDlgItem(dialog, link), GWLP_WNDPROC));
        press_ok(dialog);
    });
    watching = nullptr;
    // Unhooked before the checks below, because a failing ASSERT would leave the test with the
    // hook still set and `watch` gone.
    UnhookWindowsHookEx(watch.hook);

    ASSERT_EQ(while_shown.size(), 2u);
    for (LONG_PTR procedure : while_shown)
        EXPECT_NE(procedure, static_procedure) << "the links are subclassed while the box shows";
    // One entry for each link: neither may be missing, and neither may be seen twice.
    ASSERT_EQ(watch.procedures_at_destroy.size(), 2u);
    for (const auto& [id, procedure] : watch.procedures_at_destroy) {
        SCOPED_TRACE(id);
        EXPECT_EQ(procedure, static_procedure);
    }
}

// Pixels of exactly `colour` that the screen shows inside `control`.
int pixels_of_colour(HWND control, COLORREF colour) {
    // In screen coordinates, to match the screen DC below; right and bottom lie just outside the
    // window. Only exact matches count, so blended pixels at the edges of smoothed letters are
    // left out.
    RECT r{};
    GetWindowRect(control, &r);
    kit::window_dc screen(nullptr);
    int count = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) count += GetPixel(screen.get(), x, y) == colour;
    return count;
}

TEST_F(about_box_test, pictures_of_the_box_with_fresh_and_used_links) {
    recording_opener recorder;
    about_box box(recorder.opener());
    const std::string folder = shell_test::output_folder("shell-screenshots");
    struct picture {
        const char* file;
        int mail_blue = 0, mail_purple = 0, web_blue = 0, web_red = 0;
    } seen[2] = {{"about-box.bmp"}, {"about-box-used-links.bmp"}};
    bool saved[2] = {};
    const auto take = [&](HWND dialog, picture& p, bool& ok) {
        // Redraws the dialog and its children at once instead of waiting for the message loop,
        // which cannot run while the steps do.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(150);  // lets the X server show what was drawn before it is read back
        const HWND mail = GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK);
        const HWND web = GetDlgItem(dialog, IDC_ABOUT_WEB_LINK);
        p.mail_blue = pixels_of_colour(mail, unvisited_link_colour);
        p.mail_purple = pixels_of_colour(mail, opened_link_colour);
        p.web_blue = pixels_of_colour(web, unvisited_link_colour);
        p.web_red = pixels_of_colour(web, failed_link_colour);
        const std::string path = folder + "/" + p.file;
        ok = shell_test::save_window_picture(dialog, path);
        std::printf("saved %s\n", path.c_str());
    };
    // Both pictures come from one box, so they differ only by the two clicks made between them,
    // one told to succeed and one told to fail.
    run_box(box, [&](HWND dialog) {
        take(dialog, seen[0], saved[0]);
        recorder.succeeds = true;
        click(GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK));
        recorder.succeeds = false;
        click(GetDlgItem(dialog, IDC_ABOUT_WEB_LINK));
        take(dialog, seen[1], saved[1]);
        press_ok(dialog);
    });
    EXPECT_TRUE(saved[0] && saved[1]);
    EXPECT_GT(seen[0].mail_blue, 0) << "fresh links are drawn blue";
    EXPECT_GT(seen[0].web_blue, 0);
    EXPECT_GT(seen[1].mail_purple, 0) << "an opened link is drawn purple";
    // No blue may remain: the link has to be redrawn as a whole in its new colour.
    EXPECT_EQ(seen[1].mail_blue, 0);
    EXPECT_GT(seen[1].web_red, 0) << "a failed link is drawn red";
    EXPECT_EQ(seen[1].web_blue, 0);
}

// Command ID_APP_ABOUT of the real frame, shown so that it is the active window.
using about_command = frame_fixture;

TEST_F(about_command, shows_the_box_owned_by_the_active_window_and_centred_over_it) {
    open_frame(800, 560, visibility::shown);
    // The box is to be owned by the active window, so the owner check further down means something
    // only if that is the frame.
    ASSERT_EQ(GetActiveWindow(), frame->handle());
    HWND owner = nullptr;
    bool frame_enabled = true;
    std::string version;
    RECT box_rect{};
    // Set up before the command, which does not return until the box is closed. The lambda looks
    // at the box while it is still up, the one time when its owner and the disabled frame can be
    // seen.
    shell_test::box_answerer answer("About Fennrook", IDOK, [&](HWND box) {
        owner = GetWindow(box, GW_OWNER);
        frame_enabled = IsWindowEnabled(frame->handle());
        version = shell_test::window_text(GetDlgItem(box, IDC_ABOUT_VERSION));
        GetWindowRect(box, &box_rect);
    });
    EXPECT_EQ(command(ID_APP_ABOUT), 0);
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(owner, frame->handle());
    EXPECT_FALSE(frame_enabled) << "the frame waits while the box shows";
    EXPECT_TRUE(IsWindowEnabled(frame->handle()));
    EXPECT_TRUE(version.ends_with("(build 35)")) << version;

    RECT frame_rect{};
    GetWindowRect(frame->handle(), &frame_rect);
    // Halving whole numbers can shift a centre by one pixel. A box 301 wide over a frame from 0 to
    // 800 starts at 249 and ends at 550; its centre comes out as 399 against 400.
    EXPECT_NEAR((box_rect.left + box_rect.right) / 2, (frame_rect.left + frame_rect.right) / 2, 1);
    EXPECT_NEAR((box_rect.top + box_rect.bottom) / 2, (frame_rect.top + frame_rect.bottom) / 2, 1);
}

}  // namespace
