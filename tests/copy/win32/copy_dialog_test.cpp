// The "Copying ..." dialog and the overwrite prompt under Wine, driven from a thread
// of the test as a user would: a copy that ends by itself, texts and progress while
// a write is held, the cancel confirmation answered No and Yes (by the button, Esc
// and the close box), requests of the worker that arrive during the confirmation
// and after the cancel, every overwrite answer, a full disk, and errors through the
// program's error box. Pictures go to <test tmp>/copy-dialogs.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "copy/win32/copy_progress_dialog.h"
#include "copy/win32/copy_report_window.h"
#include "base/win32_error.h"
#include "kit/module.h"
#include "kit/notice_box.h"
#include "resources/resource_ids.h"
#include "shell/error_box.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/win32/controlled_target_files.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/shell/shell_test_support.h"

namespace {

using namespace copy_test;
using namespace copy_ui_test;

// Runs copy_progress_dialog on the test's own thread, where show returns once the copy is over,
// and drives it from a script_thread that finds windows by caption and presses their buttons. The
// usual order is to select items, arrange held or failing writes, build the dialog, start the
// watchdog and the script, and then call show. A held write is the meeting point of the threads:
// the script waits for it, looks at a dialog that cannot finish meanwhile, and calls release.
// Files and collected texts are checked after the block with the script has been left.
constexpr const char* progress_caption = "Copying ...";

// The program's own error box, as the shell hands it on.
const kit::error_box_call program_error_box = [](HWND owner, const std::string& text,
                                                 const std::function<void()>& before_end) {
    error_box(owner, text, before_end);
};

// An error box that must not be needed.
struct refused_error_box {
    // Tests compare this with an empty list after show, so a failure prints the text of the box
    // that came up.
    std::vector<std::string> texts;
    kit::error_box_call call() {
        // The lambda keeps a pointer to this object, so it must outlive the dialog that is given
        // the call. It returns at once and leaves before_end uncalled.
        return [this](HWND, const std::string& text, const std::function<void()>&) { texts.push_back(text); };
    }
};

std::string content_of(const std::string& relative) { return read_file(fixture_path("tree/" + relative)); }

class copy_dialog_window : public testing::Test {
protected:
    // Both calls must come before a dialog is made: InitCommonControls registers window classes
    // such as the progress bar, and a dialog template that names an unregistered class does not
    // open.
    copy_dialog_window() {
        kit::app_module().init(GetModuleHandleA(nullptr));
        InitCommonControls();
    }

    // The selection: these items of tree_1k.img, named as the list shows them.
    void select(std::initializer_list<const char*> paths) {
        // Appends to entries, so calls add up. The order of the paths is the order of the copy, on
        // which the write numbers of the tests rest, and make_dialog must come after the last
        // call.
        for (const char* path : paths) entries.push_back(item_at(image.volume(), path));
    }

    std::unique_ptr<copy_progress_dialog> make_dialog(const std::string& target_name,
                                                      kit::error_box_call box = program_error_box) {
        // Also sets target, on which target_file depends. Old files that a test plants there are
        // therefore written after this call and before show.
        target = fresh_target_folder(std::string("dialog_") + target_name);
        return std::make_unique<copy_progress_dialog>(entries, target, image.lookup(), files, std::move(box));
    }

    std::string target_file(const std::string& name) const { return target + "/" + name; }
    // The three files that the write numbers below count.
    void select_three_files() { select({"top/small.txt", "top/big.bin", "top/chunked.bin"}); }

    // The dialog is a local of the test body, so it is destroyed before these members, whose
    // lookup and files it works with.
    mounted_image image{"tree_1k.img"};
    std::vector<dir_entry> entries;
    std::string target;
    // Built with the default classic mode, also in the tests that hand modern copy_options to the
    // dialog.
    controlled_target_files files;
};

// True once the control shows the text, within a second.
bool text_comes(HWND dialog, int control, const std::string& text) {
    // A hundred looks 10 ms apart. Looking once would not do, because a text set by the worker can
    // reach the control a little later.
    for (int i = 0; i < 100; ++i) {
        if (control_text(dialog, control) == text) return true;
        Sleep(10);
    }
    ADD_FAILURE() << "the control shows '" << control_text(dialog, control) << "', not '" << text << "'";
    return false;
}

// From a script: the progress dialog, once the held write has begun.
HWND held_dialog(controlled_target_files& files) {
    // A fatal assertion is possible only in a function that returns void, so the failure is added
    // by hand and the script leaves on the null.
    if (!files.wait_until_held()) {
        ADD_FAILURE() << "the write was never reached";
        return nullptr;
    }
    // The held write keeps the worker from finishing, so the window found here stays until the
    // script calls release.
    HWND window = wait_for_own_window(progress_caption);
    EXPECT_NE(window, nullptr);
    return window;
}

// From a script: asks for the cancel as `press` does; the confirmation box it brings.
HWND ask_to_cancel(
    HWND window, const std::function<void(HWND)>& press = [](HWND w) { click(w, IDCANCEL); },
    const std::string& caption = copy_progress_dialog::cancel_caption) {
    // The caption to wait for depends on the mode: the default is the classic one, and a modern
    // test has to pass kit::notice_caption or the wait finds nothing.
    press(window);
    HWND box = wait_for_own_window(caption);
    EXPECT_NE(box, nullptr);
    return box;
}

// small.txt is write 1; big.bin (600,000 bytes) writes 2 to 4; chunked.bin (262,145) writes 5 and 6.
constexpr int first_write_of_big = 2;
// A full chunk is 262,144 bytes. big.bin's 600,000 bytes make two full writes and one of 75,712;
// chunked.bin's 262,145 make a full one and one of a single byte. Holding write 3 therefore stops
// the copy with exactly one chunk of big.bin in the target.
constexpr int second_write_of_big = 3;

TEST_F(copy_dialog_window, a_copy_that_ends_by_itself_closes_without_a_question) {
    select({"top"});
    auto dialog = make_dialog("ends_by_itself");
    {
        watchdog guard(120, "a copy of top/");
        // Looks for boxes during the whole copy, since one that opened and closed again would
        // leave no trace after show.
        box_watcher boxes;
        dialog->show(nullptr);
        EXPECT_EQ(boxes.seen(), std::vector<std::string>{});
    }
    // The dialog must have cleared the current job by the time show returns, or the next test in
    // this process would begin with a stale one.
    EXPECT_EQ(current_copy_job, nullptr);
    // The manifest keeps the source's ':' while the target has '_', so the keys are changed before
    // the two listings are compared.
    std::map<std::string, listed_item> expected;
    for (const auto& [path, item] : manifest_below("top")) {
        std::string named = path;
        std::replace(named.begin(), named.end(), ':', '_');
        expected[named] = item;
    }
    EXPECT_EQ(list_tree(target + "/top"), expected);
    EXPECT_EQ(read_file(target_file("top/big.bin")), content_of("top/big.bin"));
}

TEST_F(copy_dialog_window, shows_the_phase_the_file_and_the_progress_while_it_copies) {
    select_three_files();
    // At this point small.txt's 6 bytes and one chunk of big.bin are counted: 262,150 / 2,155 is
    // 121.6, which the bar shows as 121.
    files.hold_write(second_write_of_big);
    auto dialog = make_dialog("mid_copy");
    watchdog guard(120, "the held copy");
    {
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            EXPECT_EQ(control_text(window, IDC_COPY_PHASE_TEXT), "Copying files...");
            EXPECT_TRUE(text_comes(window, IDC_COPY_ITEM_TEXT, "big.bin"));
            HWND bar = GetDlgItem(window, IDC_COPY_PROGRESS_BAR);
            // PBM_GETRANGE returns the low limit for TRUE and the high limit for FALSE.
            EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
            EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 400);
            // 6 + 262,144 bytes written of 862,151, 2,155 bytes a step.
            EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 121);
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDC_COPY_ANIMATION)));
            EXPECT_EQ(buttons_of(window), (std::vector<std::pair<int, std::string>>{{IDCANCEL, "Cancel"}}));
            Sleep(400);  // a few frames of the clip
            EXPECT_TRUE(save_picture(window, "progress_mid_copy"));
            files.release();
        });
        dialog->show(nullptr);
    }
    EXPECT_EQ(current_copy_job, nullptr);
    for (const char* name : {"small.txt", "big.bin", "chunked.bin"})
        EXPECT_EQ(read_file(target_file(name)), content_of(std::string("top/") + name)) << name;
}

// Counts the texts that reach one window of this thread.
HWND counted_window = nullptr;
// Atomic because the hook adds to it on the dialog's thread while the script resets and reads it
// on its own.
std::atomic<int> texts_set{0};

// A WH_CALLWNDPROC procedure sees a sent message before its window does; posted messages do not
// come through here. WM_SETTEXT is sent, so the count is of texts that really go to the control,
// however many the worker asked for. Each call is passed on to the next hook.
LRESULT CALLBACK count_texts(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_SETTEXT && call->hwnd == counted_window) ++texts_set;
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST_F(copy_dialog_window, a_burst_of_item_texts_ends_with_its_last_text_shown) {
    select({"top/small.txt"});
    files.hold_write(1);
    auto dialog = make_dialog("text_burst");
    // Installed for this thread because show runs here and the dialog's windows belong to it. A
    // hook on a thread of the own process needs no module handle.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, count_texts, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    watchdog guard(120, "a burst of texts");
    {
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            // The window is set first and the count reset after it, so that texts from before the
            // burst are not counted.
            counted_window = GetDlgItem(window, IDC_COPY_ITEM_TEXT);
            texts_set = 0;
            // As the worker sends them for a folder of small files.
            for (int i = 1; i <= 2000; ++i) dialog->set_item_text("many\\entry_" + std::to_string(i));
            EXPECT_TRUE(text_comes(window, IDC_COPY_ITEM_TEXT, "many\\entry_2000"));
            // Of the 2,000 texts fewer than 200 may reach the control, yet the last must be among
            // them: nothing follows that would push it out if it were dropped.
            EXPECT_LT(texts_set.load(), 200) << "texts faster than the screen are not each sent";
            EXPECT_GT(texts_set.load(), 0);
            files.release();
        });
        dialog->show(nullptr);
    }
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(read_file(target_file("small.txt")), content_of("top/small.txt"));
}

// The texts the phase lines of this thread's dialogs are given, in their order.
std::vector<std::wstring> phase_texts;

// Picks the phase line by its control id and not by its window, because the first phases pass
// before the script can have found the dialog. A null lParam is skipped, as a wstring cannot be
// built from it. The list needs no lock: it is filled on the thread that runs show and read there
// afterwards.
LRESULT CALLBACK record_phase_texts(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == IDC_COPY_PHASE_TEXT &&
        call->lParam)
        phase_texts.emplace_back(reinterpret_cast<const wchar_t*>(call->lParam));
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Modern mode: its own phase texts, spelt right, and under the bar the items and
// bytes done of the whole; the bar counts the items made, not the bytes alone.
TEST_F(copy_dialog_window, a_modern_copy_tells_its_phases_and_the_items_and_bytes_of_the_whole) {
    // b, b/c and b/c/deep.txt: the one write is deep.txt's, held with both folders made.
    select({"top/nested/a/b"});
    files.hold_write(1);
    // make_dialog takes no copy_options, so the modern tests set target and build the dialog
    // themselves.
    target = fresh_target_folder("dialog_modern_counts");
    refused_error_box refused;
    auto dialog = std::make_unique<copy_progress_dialog>(entries, target, image.lookup(), files, refused.call(),
                                                         copy_options{program_mode::modern});
    // Must be in place before show, since the counting and folder phases are over by the time the
    // write is held.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, record_phase_texts, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    phase_texts.clear();
    watchdog guard(120, "a modern copy with its counts");
    std::string counts;
    int position = -1;
    {
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            Sleep(600);  // two turns of the counts' timer
            // Read while the write is held and kept for the checks after show, when the control no
            // longer exists.
            counts = control_text(window, copy_progress_dialog::counts_line_id);
            position = static_cast<int>(SendMessageA(GetDlgItem(window, IDC_COPY_PROGRESS_BAR), PBM_GETPOS, 0, 0));
            EXPECT_TRUE(save_picture(window, "modern_progress_counts"));
            files.release();
        });
        dialog->show(nullptr);
    }
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(refused.texts, std::vector<std::string>{});
    // The two folders b and b/c are the items done; deep.txt, with its 5 bytes, is the third. As
    // no byte has been written yet, the second line has no speed to tell.
    EXPECT_EQ(counts, "2 of 3 items, 0 bytes of 5 bytes\nWorking out the time left...");
    // Two items of three by weight, though not one byte is written.
    EXPECT_GE(position, 260);
    // Two thirds of a bar of 400 are 266.7, inside these limits; a bar that counted bytes alone
    // would stand at 0.
    EXPECT_LE(position, 270);
    EXPECT_EQ(phase_texts, (std::vector<std::wstring>{L"Counting the files to copy...", L"Making the folders...",
                                                      L"Copying files..."}));
    EXPECT_EQ(read_file(target_file("b/c/deep.txt")), content_of("top/nested/a/b/c/deep.txt"));
}

// Modern mode, a copy going at a steady pace: the speed and the time left come
// once a second of it has been seen.
TEST_F(copy_dialog_window, a_modern_copy_tells_its_speed_and_time_left) {
    select({"top"});
    // Slow enough that a loaded machine still sees a second of it before the end.
    files.slow_writes(400);
    target = fresh_target_folder("dialog_modern_speed");
    refused_error_box refused;
    auto dialog = std::make_unique<copy_progress_dialog>(entries, target, image.lookup(), files, refused.call(),
                                                         copy_options{program_mode::modern});
    watchdog guard(120, "a modern copy at a steady pace");
    std::string counts;
    {
        script_thread script([&] {
            HWND window = wait_for_own_window(progress_caption);
            if (!window) return;
            // Up to 200 looks 50 ms apart. The loop also ends when the window has gone, so a copy
            // that finishes too soon fails the checks below and does not keep the script turning.
            for (int i = 0; i < 200 && IsWindow(window); ++i) {
                counts = control_text(window, copy_progress_dialog::counts_line_id);
                // Both parts are waited for, since the first texts of the line have a count but no
                // speed yet.
                if (counts.find(" left") != std::string::npos && counts.find("/s, ") != std::string::npos) break;
                Sleep(50);
            }
            EXPECT_TRUE(save_picture(window, "modern_progress_speed"));
            // The link and the fifo left out are in the report at the end.
            if (HWND report = wait_for_own_window(copy_report_caption, 60000)) click(report, IDOK);
        });
        dialog->show(nullptr);
    }
    EXPECT_EQ(refused.texts, std::vector<std::string>{});
    const std::size_t line_end = counts.find('\n');
    // Has to be fatal: npos + 1 is 0, so without a line break the search below would run over the
    // first line too.
    ASSERT_NE(line_end, std::string::npos) << counts;
    const std::string second = counts.substr(line_end + 1);
    // "413 KB/s, A few seconds left", in the user's number format.
    EXPECT_NE(second.find("/s, "), std::string::npos) << counts;
    EXPECT_TRUE(second.find(", About ") != std::string::npos || second.find(", A few seconds left") != std::string::npos)
        << counts;
    EXPECT_EQ(read_file(target_file("top/big.bin")), content_of("top/big.bin"));
}

// The three ways to ask for the cancel.
struct cancel_way {
    // Becomes part of the test's name, where googletest accepts letters, digits and underscores,
    // and of the target folder's name.
    const char* description;
    std::function<void(HWND)> press;
};

// Each way has to bring up the same confirmation, so the tests that take these run unchanged with
// any of them.
std::vector<cancel_way> cancel_ways() {
    return {
        {"button", [](HWND w) { click(w, IDCANCEL); }},
        {"escape", [](HWND w) { press_escape(w); }},
        {"close_box", [](HWND w) { press_close_box(w); }},
    };
}

class cancel_then_no : public copy_dialog_window, public testing::WithParamInterface<cancel_way> {};

TEST_P(cancel_then_no, pauses_the_copy_and_goes_on_where_it_halted) {
    select_three_files();
    files.hold_write(second_write_of_big);
    auto dialog = make_dialog(std::string("cancel_no_") + GetParam().description);
    watchdog guard(120, "cancel, then No");
    {
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            // The confirmation is opened while write 3 is still held. Released earlier, the worker
            // could begin write 4 before the pause took hold, and the count below would be off.
            HWND box = ask_to_cancel(window, GetParam().press);
            if (!box) return;
            EXPECT_EQ(shell_test::message_box_text(box), "Operation not complited. Do you want cancel operation?");
            EXPECT_EQ(GetWindow(box, GW_OWNER), window);
            EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
            EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
            // One picture is enough; the box is the same for all three ways.
            if (std::string(GetParam().description) == "button") {
                EXPECT_TRUE(save_picture(box, "cancel_confirmation"));
            }
            // The write in flight ends; the paused job then halts at its next check point.
            files.release();
            // Gives a worker that ignored the pause time to begin its next write, which the count
            // would then show.
            Sleep(500);
            // writes counts attempts begun, and write 3 had begun when it was held. A count still
            // at 3 means that nothing has started since.
            EXPECT_EQ(files.writes(), second_write_of_big);
            EXPECT_TRUE(IsWindowVisible(window));
            click(box, IDNO);
        });
        dialog->show(nullptr);
    }
    // One write for small.txt, three for big.bin and two for chunked.bin: the pause neither
    // repeated a chunk nor left one out.
    EXPECT_EQ(files.writes(), 6);
    for (const char* name : {"small.txt", "big.bin", "chunked.bin"})
        EXPECT_EQ(read_file(target_file(name)), content_of(std::string("top/") + name)) << name;
}

INSTANTIATE_TEST_SUITE_P(ways, cancel_then_no, testing::ValuesIn(cancel_ways()),
                         [](const auto& info) { return std::string(info.param.description); });

TEST_F(copy_dialog_window, cancel_then_yes_removes_the_partial_target_and_closes) {
    select_three_files();
    files.hold_write(second_write_of_big);
    auto dialog = make_dialog("cancel_yes");
    watchdog guard(120, "cancel, then Yes");
    {
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            HWND box = ask_to_cancel(window);
            if (!box) return;
            click(box, IDYES);
            // The release must wait until the answer has been taken, otherwise the worker could
            // pass its next check point before the cancel is known and write once more.
            EXPECT_TRUE(wait_until_gone(box));
            // The dialog now waits for the worker, which is still in the second chunk of big.bin.
            EXPECT_TRUE(exists(target_file("big.bin")));
            files.release();
        });
        dialog->show(nullptr);
    }
    EXPECT_EQ(current_copy_job, nullptr);
    // A file finished before the cancel is kept; the removal concerns the one being written.
    EXPECT_EQ(read_file(target_file("small.txt")), content_of("top/small.txt"));
    EXPECT_FALSE(exists(target_file("big.bin"))) << "the partial target is deleted";
    EXPECT_FALSE(exists(target_file("chunked.bin")));
    // The held write was let through to its end, but no fourth one began.
    EXPECT_EQ(files.writes(), second_write_of_big);
}

// A modern copy cancelled part way: no error box; once the dialog has gone, the
// report window tells the early end and lists what the copy did not reach.
TEST_F(copy_dialog_window, a_cancelled_modern_copy_ends_with_its_report_window) {
    select_three_files();
    files.hold_write(second_write_of_big);
    target = fresh_target_folder("dialog_modern_cancel");
    refused_error_box refused;
    auto dialog = std::make_unique<copy_progress_dialog>(entries, target, image.lookup(), files, refused.call(),
                                                         copy_options{program_mode::modern});
    watchdog guard(120, "a modern copy cancelled");
    std::string heading;
    // Filled by the script from the report's list and compared after show, when that window is
    // closed.
    std::vector<std::pair<std::string, std::string>> rows;  // what happened, source
    {
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            // Modern mode asks under the program's caption.
            HWND box = ask_to_cancel(
                window, [](HWND w) { click(w, IDCANCEL); }, kit::notice_caption);
            if (!box) return;
            click(box, IDYES);
            EXPECT_TRUE(wait_until_gone(box));
            files.release();
            HWND report = wait_for_own_window(copy_report_caption);
            // A fatal failure here leaves the script's lambda and not the test, so the checks
            // after show still run.
            ASSERT_NE(report, nullptr) << "the report window after the cancel";
            EXPECT_TRUE(wait_until_gone(window)) << "after the progress dialog";
            heading = control_text(report, copy_report_heading);
            HWND list = GetDlgItem(report, copy_report_list);
            const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            for (int r = 0; r < count; ++r) {
                // The list belongs to this process, so it can write straight into these buffers; a
                // longer text is cut to fit.
                char what[128] = {}, source[260] = {};
                ListView_GetItemText(list, r, 0, what, sizeof what);
                ListView_GetItemText(list, r, 1, source, sizeof source);
                rows.emplace_back(what, source);
            }
            save_picture(report, "copy_report_after_cancel");
            click(report, IDOK);
            EXPECT_TRUE(wait_until_gone(report));
        });
        dialog->show(nullptr);
    }
    EXPECT_EQ(refused.texts, std::vector<std::string>{});
    // rfind with position 0 asks whether the heading begins with this text, whatever counts may
    // follow it.
    EXPECT_EQ(heading.rfind("The copy ended early: the copy was cancelled.", 0), 0u) << heading;
    // The cancel fell in big.bin, write 3, so chunked.bin was still waiting and must be listed as
    // not reached.
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        std::pair<std::string, std::string>{"Not reached, the copy ended early", "chunked.bin"}),
              rows.end());
    EXPECT_FALSE(exists(target_file("chunked.bin")));
    EXPECT_EQ(read_file(target_file("small.txt")), content_of("top/small.txt"));
}

// Set while the progress dialog of this thread handles WM_DESTROY.
HANDLE destroying = nullptr;

// Runs just before the window procedure gets WM_DESTROY, so the event tells that the handling is
// about to begin and not that it is over. The dialog is known by its caption, as other windows of
// the thread, such as the confirmation, are destroyed too.
LRESULT CALLBACK watch_destroy(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_DESTROY && text_of(call->hwnd) == progress_caption)
        SetEvent(destroying);
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST_F(copy_dialog_window, requests_after_the_cancel_do_not_keep_the_dialog_from_ending) {
    select_three_files();
    refused_error_box errors;
    auto dialog = make_dialog("late_requests", errors.call());
    // Manual reset and not signalled at first, so it stays set once the dialog goes, however late
    // the worker starts to wait. It must exist before the hook that sets it.
    destroying = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, watch_destroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    // What the worker raises after the cancel and before its next check point: a
    // text, a progress step and the three questions, while the dialog waits for it.
    bool raised = false;
    // The starting values here and for retry differ from the answers expected below, so a question
    // that was never asked cannot pass for an answered one.
    overwrite_answer overwrite = overwrite_answer::yes;
    int retry = -99;
    // Runs on the worker inside write 3, after release. The locals are captured by reference and
    // changed there, so they are read after show has returned.
    files.hold_write(second_write_of_big, [&] {
        // If the dialog does not go within 20 seconds, the write carries on and raised stays
        // false, which fails the test and does not hang it.
        if (WaitForSingleObject(destroying, 20000) != WAIT_OBJECT_0) return;
        // The event comes before the handler runs; this pause lets the dialog's thread get into
        // it, where it waits for the worker.
        Sleep(100);
        dialog->set_item_text("late text");
        dialog->set_progress(399);
        // The worker needs an answer here while the dialog's thread waits for the worker. Unless
        // the dialog answers by itself, the two would wait for each other and the watchdog would
        // have to step in.
        overwrite = dialog->ask_overwrite(target_file("small.txt"));
        retry = dialog->ask_retry("late retry");
        dialog->report_error("late error");
        raised = true;
    });
    {
        watchdog guard(60, "the end of a dialog with requests after its cancel");
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            HWND box = ask_to_cancel(window);
            if (!box) return;
            click(box, IDYES);
            // Lets the write go on into the function above, which then waits for the dialog's
            // destruction by itself.
            files.release();
        });
        dialog->show(nullptr);
    }
    // The hook goes before the event is closed, because its procedure signals that handle.
    UnhookWindowsHookEx(hook);
    CloseHandle(destroying);
    EXPECT_TRUE(raised) << "the requests came while the dialog was being destroyed";
    // An unasked question gets the answer that ends the copy: abort for the overwrite, cancel for
    // the retry, and for the error no box at all.
    EXPECT_EQ(overwrite, overwrite_answer::abort);
    EXPECT_EQ(retry, IDCANCEL);
    EXPECT_EQ(errors.texts, std::vector<std::string>{});
    EXPECT_FALSE(exists(target_file("big.bin")));
}

TEST_F(copy_dialog_window, a_question_raised_during_the_confirmation_is_still_asked) {
    select({"top/small.txt", "top/big.bin"});
    auto dialog = make_dialog("question_while_confirming");
    // Planted after make_dialog has set up the folder and before show, so that the copy finds
    // big.bin already there.
    write_file(target_file("big.bin"), "old big\n");
    // Write 1 is the whole of small.txt. Holding it lets the confirmation open before the copy
    // comes to big.bin.
    files.hold_write(1);
    watchdog guard(120, "a question during the confirmation");
    {
        script_thread script([&] {
            HWND window = held_dialog(files);
            if (!window) return;
            HWND box = ask_to_cancel(window);
            if (!box) return;
            // small.txt ends; opening big.bin, before the next check point, finds it there.
            files.release();
            HWND prompt = wait_for_own_window(copy_progress_dialog::overwrite_caption);
            ASSERT_NE(prompt, nullptr);
            // The prompt must come on top of the open confirmation: a question held back until the
            // confirmation was answered would not be found by the wait above.
            EXPECT_TRUE(IsWindowVisible(box));
            click(prompt, IDC_OVERWRITE_YES);
            EXPECT_TRUE(wait_until_gone(prompt));
            Sleep(300);
            // The prompt's Yes allows big.bin to be opened, but its first chunk would be write 2,
            // and that must wait for the answer to the other box.
            EXPECT_EQ(files.writes(), 1) << "halted until the confirmation is answered";
            // No lets the copy go on, so big.bin ends with the new content and not with 'old big'.
            click(box, IDNO);
        });
        dialog->show(nullptr);
    }
    EXPECT_EQ(read_file(target_file("big.bin")), content_of("top/big.bin"));
}

// One way to answer the overwrite prompt.
struct prompt_press {
    const char* name;
    std::function<void(HWND)> press;
};
// Esc and the close box have entries of their own beside the buttons, since both must count as
// Abort although neither presses one.
const prompt_press yes{"Yes", [](HWND p) { click(p, IDC_OVERWRITE_YES); }};
const prompt_press yes_to_all{"Yes to All", [](HWND p) { click(p, IDC_OVERWRITE_YES_TO_ALL); }};
const prompt_press no{"No", [](HWND p) { click(p, IDC_OVERWRITE_NO); }};
const prompt_press no_to_all{"No to All", [](HWND p) { click(p, IDC_OVERWRITE_NO_TO_ALL); }};
const prompt_press abort_button{"Abort", [](HWND p) { click(p, IDC_OVERWRITE_ABORT); }};
const prompt_press escape{"Esc", [](HWND p) { press_escape(p); }};
const prompt_press close_box{"close box", [](HWND p) { press_close_box(p); }};

// presses has an entry for each prompt that is expected and no more: after an answer for all, or
// an abort, the remaining files bring none, so it can be shorter than the five files.
struct overwrite_case {
    const char* description;
    std::vector<prompt_press> presses;  // one per prompt, in order
    std::vector<bool> replaced;         // f1 to f5
};

class overwrite_prompts : public copy_dialog_window, public testing::WithParamInterface<overwrite_case> {};

// Every one of f1 to f5 exists in the target beforehand.
TEST_P(overwrite_prompts, answer_each_existing_target) {
    const overwrite_case& c = GetParam();
    select({"answers/f1", "answers/f2", "answers/f3", "answers/f4", "answers/f5"});
    auto dialog = make_dialog(std::string("overwrite_") + c.description);
    // The old text carries the file's name, so a file left alone can be told from one that got the
    // bytes of another.
    for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) write_file(target_file(name), std::string("old ") + name);

    std::vector<std::string> asked;
    watchdog guard(120, "the overwrite prompts");
    {
        script_thread script([&] {
            for (const prompt_press& press : c.presses) {
                HWND prompt = wait_for_own_window(copy_progress_dialog::overwrite_caption);
                ASSERT_NE(prompt, nullptr) << "a prompt for the answer " << press.name;
                const std::string text = control_text(prompt, IDC_OVERWRITE_TEXT);
                asked.push_back(text);
                // The layout is the same for each prompt, so icon, buttons and owner are looked at
                // once.
                if (asked.size() == 1) {
                    EXPECT_NE(SendDlgItemMessageA(prompt, IDC_OVERWRITE_ICON, STM_GETICON, 0, 0), 0);
                    EXPECT_EQ(buttons_of(prompt), (std::vector<std::pair<int, std::string>>{
                                                      {IDC_OVERWRITE_YES, "&Yes"},
                                                      {IDC_OVERWRITE_YES_TO_ALL, "Yes to All"},
                                                      {IDC_OVERWRITE_NO, "&No"},
                                                      {IDC_OVERWRITE_NO_TO_ALL, "No to All"},
                                                      {IDC_OVERWRITE_ABORT, "&Abort"},
                                                  }));
                    EXPECT_NE(GetWindow(prompt, GW_OWNER), nullptr);
                    EXPECT_EQ(text_of(GetWindow(prompt, GW_OWNER)), progress_caption);
                    if (std::string(c.description) == "yes_no_yes_to_all") save_picture(prompt, "overwrite_prompt");
                }
                press.press(prompt);
                // The next prompt has the same caption, so without this wait the next turn could
                // find the old window and press it again.
                EXPECT_TRUE(wait_until_gone(prompt));
            }
        });
        // The prompt's own caption is passed in as expected. Another box, such as the cancel
        // confirmation, would be listed, which matters for Esc and the close box: they must end
        // the prompt without a second question.
        box_watcher others({copy_progress_dialog::overwrite_caption});
        dialog->show(nullptr);
        EXPECT_EQ(others.seen(), std::vector<std::string>{});
    }
    std::vector<std::string> expected_texts;
    // Prompt i belongs to file i + 1, because in each case the answers that end the asking come
    // last and the files before them were all asked about.
    for (std::size_t i = 0; i < c.presses.size(); ++i)
        expected_texts.push_back("The file '" + engine_path(target, "f" + std::to_string(i + 1)) +
                                 "'\nalready exists. Do you want overwrite it?");
    EXPECT_EQ(asked, expected_texts);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i + 1);
        EXPECT_EQ(read_file(target_file(name)), c.replaced[i] ? content_of("answers/" + name) : "old " + name) << name;
    }
}

// In the first case Yes replaces f1, No keeps f2, and Yes to All at f3 covers f4 and f5 too. In
// the last, No keeps f1 and the close box at f2 ends the copy, so f3 to f5 stay old.
INSTANTIATE_TEST_SUITE_P(
    answers, overwrite_prompts,
    testing::Values(overwrite_case{"yes_no_yes_to_all", {yes, no, yes_to_all}, {true, false, true, true, true}},
                    overwrite_case{"no_to_all", {no_to_all}, {false, false, false, false, false}},
                    overwrite_case{"yes_then_abort", {yes, abort_button}, {true, false, false, false, false}},
                    overwrite_case{"escape_aborts", {escape}, {false, false, false, false, false}},
                    overwrite_case{"close_box_aborts", {no, close_box}, {false, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.description); });

struct disk_full_case {
    const char* description;
    int answer;  // of the Retry/Cancel box
    bool big_copied;
};

class disk_full : public copy_dialog_window, public testing::WithParamInterface<disk_full_case> {};

TEST_P(disk_full, asks_retry_or_cancel) {
    const disk_full_case& c = GetParam();
    select_three_files();
    // One attempt fails, number 2, the first chunk of big.bin. Failed attempts are counted, so the
    // retry is number 3 and goes through.
    files.fail_write(first_write_of_big, 112);
    refused_error_box errors;
    auto dialog = make_dialog(std::string("disk_full_") + c.description, errors.call());
    watchdog guard(120, "the disk-full question");
    {
        script_thread script([&] {
            HWND window = wait_for_own_window(progress_caption);
            ASSERT_NE(window, nullptr);
            HWND box = nullptr;
            // The box has the system's caption for a box without one.
            for (int i = 0; i < 2000 && !box; ++i) {
                // Searches by content and not by caption: a visible, owned window of this process
                // with a Retry button. The callback has to be a lambda without captures, so box is
                // reached through the LPARAM.
                EnumWindows(
                    [](HWND w, LPARAM found) -> BOOL {
                        DWORD process = 0;
                        GetWindowThreadProcessId(w, &process);
                        // EnumWindows goes through the windows of other processes too, and a Retry
                        // box of another program must not be taken.
                        if (process == GetCurrentProcessId() && IsWindowVisible(w) &&
                            GetWindow(w, GW_OWNER) != nullptr && GetDlgItem(w, IDRETRY) != nullptr) {
                            *reinterpret_cast<HWND*>(found) = w;
                            // FALSE ends the enumeration, so the first match stays in box.
                            return FALSE;
                        }
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&box));
                if (!box) Sleep(10);
            }
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(GetWindow(box, GW_OWNER), window);
            EXPECT_EQ(text_of(box), "Error");
            // The expected text is built by the same class from the same code, so the system's
            // part of the message agrees in whatever language it comes.
            const win32::win32_error expected("Can't write file '" + engine_path(target, "big.bin") + "'", 112);
            EXPECT_EQ(shell_test::message_box_text(box), expected.what());
            EXPECT_NE(GetDlgItem(box, IDCANCEL), nullptr);
            // With Retry and Cancel present and OK absent, this is a real choice and not a mere
            // notice.
            EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
            if (c.answer == IDRETRY) save_picture(box, "disk_full");
            click(box, c.answer);
        });
        dialog->show(nullptr);
    }
    // This error has its own question, so the program's error box must stay out of it in both
    // cases.
    EXPECT_EQ(errors.texts, std::vector<std::string>{});
    // small.txt was write 1, finished before the failure, and is kept whichever answer is given.
    EXPECT_EQ(read_file(target_file("small.txt")), content_of("top/small.txt"));
    if (c.big_copied) {
        // Equal bytes show that the retry wrote the failed chunk once and in its place, and that
        // the later chunks followed it.
        EXPECT_EQ(read_file(target_file("big.bin")), content_of("top/big.bin"));
        EXPECT_EQ(read_file(target_file("chunked.bin")), content_of("top/chunked.bin"));
    } else {
        EXPECT_FALSE(exists(target_file("big.bin"))) << "the partial target is deleted";
        EXPECT_FALSE(exists(target_file("chunked.bin"))) << "the copy ended";
    }
}

INSTANTIATE_TEST_SUITE_P(answers, disk_full,
                         testing::Values(disk_full_case{"retry", IDRETRY, true},
                                         disk_full_case{"cancel", IDCANCEL, false}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST_F(copy_dialog_window, other_write_errors_go_to_the_program_error_box_owned_by_the_dialog) {
    select_three_files();
    // The same write as in the disk-full test but with another code, which takes it to the
    // program's box and not to Retry or Cancel.
    files.fail_write(first_write_of_big, ERROR_ACCESS_DENIED);
    auto dialog = make_dialog("error_box");
    watchdog guard(120, "the error box");
    {
        script_thread script([&] {
            HWND window = wait_for_own_window(progress_caption);
            ASSERT_NE(window, nullptr);
            HWND box = wait_for_own_window(error_box_caption);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(GetWindow(box, GW_OWNER), window);
            const win32::win32_error expected("Can't write file '" + engine_path(target, "big.bin") + "'",
                                              ERROR_ACCESS_DENIED);
            // The box shows the error's text inside a wording of its own, so the expected text
            // goes through error_box_text as well.
            EXPECT_EQ(shell_test::message_box_text(box), error_box_text(expected.what()));
            save_picture(box, "error_box");
            // No closes the box and leaves this process running; Yes would end it, and the test
            // with it. The copy stops all the same, so chunked.bin is not begun.
            click(box, IDNO);
        });
        box_watcher others({error_box_caption});
        dialog->show(nullptr);
        EXPECT_EQ(others.seen(), std::vector<std::string>{});
    }
    EXPECT_EQ(read_file(target_file("small.txt")), content_of("top/small.txt"));
    EXPECT_FALSE(exists(target_file("big.bin")));
    EXPECT_FALSE(exists(target_file("chunked.bin")));
}

// Needs a child process, because answering Yes ends the program that shows the box. The child
// fails write 3, so one chunk of big.bin is in the target when the box appears, and that remainder
// has to be gone once the process has ended.
TEST(copy_dialog_process, ending_the_program_from_the_error_box_leaves_no_unfinished_file) {
    const std::string target = fresh_target_folder("dialog_ended_from_error_box");
    // Both paths are quoted, as the child takes exactly one argument and a blank in the target
    // would split it.
    shell_test::child_process child("\"" + shell_test::beside_this_program("copy_dialog_child.exe") + "\" \"" + target +
                                    "\"");
    ASSERT_TRUE(child.started());
    HWND box = shell_test::wait_for_window(error_box_caption, shell_test::caption_match::exact, 30000);
    ASSERT_NE(box, nullptr);
    // The first chunk of big.bin is on disk under its final name while the box is up.
    EXPECT_EQ(read_file(target + "/big.bin").size(), 262144u);
    click(box, IDYES);
    // The child's main returns 0 or 2, so -1 shows that the program was ended from the box and not
    // by show returning.
    EXPECT_EQ(child.wait(30000), static_cast<DWORD>(-1));
    EXPECT_EQ(read_file(target + "/small.txt"), read_file(fixture_path("tree/top/small.txt")));
    EXPECT_FALSE(exists(target + "/big.bin")) << "no truncated big.bin is left";
    EXPECT_FALSE(exists(target + "/chunked.bin"));
}

}  // namespace
