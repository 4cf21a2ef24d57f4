// Modern mode's copy questions under Wine, driven as a user would: the overwrite
// prompt for a file whose name holds non-ASCII letters and an '&' (answered by
// Enter, which keeps the old file), the cancel confirmation (Enter goes on), and a
// target that really fills up (a 1 MiB tmpfs): Retry once space is freed finishes
// the file, Cancel ends the copy with the file named in the report window, which
// is then sized by hand. Pictures go to <test tmp>/copy-dialogs.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "copy/file_time.h"
#include "copy/host_target_files.h"
#include "copy/win32/copy_progress_dialog.h"
#include "copy/win32/copy_report_window.h"
#include "kit/module.h"
#include "kit/notice_box.h"
#include "resources/resource_ids.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/win32/controlled_target_files.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/support/test_env.h"

namespace {

using namespace copy_test;
using namespace copy_ui_test;

// At namespace scope, so that the window search's callback, which cannot capture, can read it.
const std::string caption = kit::notice_caption;
// Compared with texts that utf8_of has converted. The expected texts hold the '&' once, just as it
// stands here.
const std::string wide_name = "Grüße & Co.bin";  // 600,000 bytes, modified at 1,600,000,000
constexpr std::int64_t wide_name_mtime = 1600000000;

std::string question_file(const std::string& name) { return test_env::fixture_file("copy_questions", name); }

// The tests join names with '\\' and compare whole paths with what the windows show, so the
// slashes must be of one kind.
std::string backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Reads through the wide functions, so letters outside the ANSI code page survive. The buffer has
// one place more than the length for the terminating null, and the second resize cuts it to what
// was really copied; a window without text gives an empty string.
std::string wide_text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return ::utf8_of(std::wstring_view(text));
}

// A message box's text: its longest static control.
std::string box_text(HWND box) {
    // A box's icon is a static control as well, so the first static found need not be the text.
    // With no static control at all the result is empty.
    std::string longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char class_name[16] = {};
        GetClassNameA(child, class_name, sizeof class_name);
        if (lstrcmpiA(class_name, "Static") != 0) continue;
        std::string text = wide_text(child);
        if (text.size() > longest.size()) longest = std::move(text);
    }
    return longest;
}

// A visible box of this process with the program's caption and that button.
HWND wait_for_box_with(int button, int timeout_ms = 30000) {
    // Carries the button number into the callback and the found window out of it, because a
    // callback for EnumWindows cannot capture.
    struct search {
        HWND hit = nullptr;
        int id = 0;
    } wanted{nullptr, button};
    // Counts the sleeps and not the clock: 30,000 ms means up to 1,500 searches, and the time that
    // the searches take comes on top.
    for (int waited = 0; waited < timeout_ms && !wanted.hit; waited += 20) {
        EnumWindows(
            [](HWND w, LPARAM context) -> BOOL {
                auto& s = *reinterpret_cast<search*>(context);
                DWORD process = 0;
                GetWindowThreadProcessId(w, &process);
                // The boxes of the program share one caption, so the button tells them apart:
                // IDRETRY finds the full-disk question, IDNO the cancel confirmation, and
                // IDC_OVERWRITE_NO the overwrite prompt.
                if (process == GetCurrentProcessId() && IsWindowVisible(w) && GetDlgItem(w, s.id) &&
                    text_of(w) == caption) {
                    s.hit = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&wanted));
        if (!wanted.hit) Sleep(20);
    }
    return wanted.hit;
}

// The local date and time of a file time as this user's settings write them.
std::string local_time_text(std::uint64_t filetime) {
    // A FILETIME is the 64-bit number in two halves, the low one first.
    FILETIME utc_file{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    SYSTEMTIME utc{}, local{};
    FileTimeToSystemTime(&utc_file, &utc);
    // Null stands for the current time zone. The conversion applies the daylight saving rule for
    // the date given, not the one in force today, which matters for a date in June read in winter.
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    wchar_t date[80] = {}, time[80] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 80);
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 80);
    return ::utf8_of(std::wstring_view(std::wstring(date) + L" " + time));
}

// Drops the thousands separators, which depend on the user's settings: "600,000" and "600.000"
// both give "600000".
std::string digits_of(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

// The line of `text` that begins with `head`; empty if there is none.
std::string line_with(const std::string& text, const std::string& head) {
    // The newline in front ties `head` to the start of a line, so the very first line of a text is
    // not found. In "a\nFoo: 1\nb" the head "Foo: " is found at 1, the line ends at 8, and the 6
    // characters from 2 on are "Foo: 1".
    const std::size_t at = text.find("\n" + head);
    if (at == std::string::npos) return {};
    const std::size_t end = text.find('\n', at + 1);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// A control's place in its parent's client area, so it can be compared with GetClientRect and does
// not change when the window is moved. MapWindowPoints takes the rectangle as two points.
RECT client_rect_of(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// One line of the report list as the tests compare it; the defaulted == lets EXPECT_EQ work on
// whole vectors of them.
struct report_row {
    std::string what, source, reason;
    bool operator==(const report_row&) const = default;
};

// GoogleTest finds this by its name and prints the row in words when a comparison fails, instead
// of its bytes.
void PrintTo(const report_row& row, std::ostream* out) {
    *out << "{" << row.what << " | " << row.source << " | " << row.reason << "}";
}

// Reads columns 0, 1 and 3; column 2 is not part of the comparison. The list must still be open,
// so the scripts call this before they press OK.
std::vector<report_row> rows_of(HWND report) {
    HWND list = GetDlgItem(report, copy_report_list);
    std::vector<report_row> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) rows.push_back({list_cell_text(list, r, 0), list_cell_text(list, r, 1), list_cell_text(list, r, 3)});
    return rows;
}

// An error box that must not be needed: modern copies tell failures in the report.
struct refused_error_box {
    std::vector<std::string> texts;
    // The callable points back to this object, which therefore has to outlive the dialog that gets
    // it. It stores the text and returns at once without showing a window, so the tests can check
    // afterwards that `texts` stayed empty.
    kit::error_box_call call() {
        return [this](HWND, const std::string& text, const std::function<void()>&) { texts.push_back(text); };
    }
};

// Shared setting of the tests: a mounted image to copy from, the chosen entries, a target folder
// and a recorder for error boxes. A test fills `entries` and `target` first and calls make_dialog
// after that, since the dialog is built from both.
class modern_questions : public testing::Test {
protected:
    modern_questions() {
        // Done before a dialog is built: the program's module is set and the common controls,
        // among them the report's list view, are registered.
        kit::app_module().init(GetModuleHandleA(nullptr));
        InitCommonControls();
    }

    // Appends in the order given. The tests rely on it: "after.txt" comes after the file that
    // raises the question, so it shows whether the copy went on.
    void select(std::initializer_list<std::string> names) {
        for (const std::string& name : names) entries.push_back(item_at(image.volume(), name));
    }

    // `files` is passed by reference, so the tests declare it before the dialog, which is then
    // destroyed first.
    std::unique_ptr<copy_progress_dialog> make_dialog(target_file_system& files) {
        return std::make_unique<copy_progress_dialog>(entries, target, image.lookup(), files, errors.call(),
                                                      copy_options{program_mode::modern});
    }

    std::string source_content(const std::string& name) const { return read_file(question_file("tree/" + name)); }
    std::string target_file(const std::string& name) const { return target + "\\" + name; }
    // The target holds the source's bytes (told by sizes, not by the bytes, when it does not).
    ::testing::AssertionResult arrived_whole(const std::string& name) const {
        const std::string copied = read_file(target_file(name)), source = source_content(name);
        if (copied == source) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << ": " << copied.size() << " bytes in the target, "
                                             << source.size() << " in the source, other bytes";
    }

    mounted_image image{"../copy_questions/questions.img", program_mode::modern};
    std::vector<dir_entry> entries;
    std::string target;
    refused_error_box errors;
};

// A file time in the target, set on an existing file so the prompt has one to show.
constexpr std::uint64_t old_file_time = 127626053400000000ull;  // 2005-06-07 08:09:00 UTC

void set_file_time(const std::string& path, std::uint64_t filetime) {
    HANDLE file =
        CreateFileW(wide_of(path, CP_UTF8).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // An ASSERT leaves just this helper; the calling test goes on with the failure recorded.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME when{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    // The two nulls leave the creation and access times alone; just the time of the last change is
    // set.
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &when));
    CloseHandle(file);
}

// show() keeps the test's own thread busy while the dialogs are up, so a second thread plays the
// user. It stores what it sees in local variables, and the checks on them come after it has been
// joined: a wrong text then fails the test without leaving a window unanswered.
TEST_F(modern_questions, the_overwrite_prompt_names_both_files_and_enter_keeps_the_old_one) {
    select({wide_name, "after.txt"});
    target = backslashed(fresh_target_folder("modern_overwrite"));
    write_file(target_file(wide_name), "old file\n");
    // After the write, which would otherwise set the time to now.
    set_file_time(target_file(wide_name), old_file_time);
    host_target_files files(program_mode::modern);
    auto dialog = make_dialog(files);

    std::string text;
    std::vector<std::pair<int, std::string>> buttons;
    // focused_control gives 0 for no focus, so a -1 left here tells that the script never got that
    // far.
    int focus = -1, default_button = -1;
    bool warning_icon = false, buttons_below_text = false, owned_by_progress = false;
    std::vector<report_row> rows;
    // Stands outside the block below, so it covers both show() and the wait for the script's end.
    watchdog guard(120, "the modern overwrite prompt");
    {
        // A failed ASSERT in here ends the script, not the test. A prompt that is left unanswered
        // then keeps show() waiting until the watchdog ends the program.
        script_thread script([&] {
            HWND prompt = wait_for_box_with(IDC_OVERWRITE_NO);
            ASSERT_NE(prompt, nullptr) << "a prompt with the caption " << caption;
            text = wide_text(GetDlgItem(prompt, IDC_OVERWRITE_TEXT));
            buttons = buttons_of(prompt);
            focus = focused_control(prompt);
            // The answer has DC_HASDEFID in its high word and the button's number in its low word;
            // without that mark there is no default button, noted as 0.
            const LRESULT id = SendMessageW(prompt, DM_GETDEFID, 0, 0);
            default_button = HIWORD(id) == DC_HASDEFID ? LOWORD(id) : 0;
            // LoadIconA with a null module gives the system's shared icon, so comparing the
            // handles is enough.
            warning_icon = reinterpret_cast<HICON>(SendDlgItemMessageW(prompt, IDC_OVERWRITE_ICON, STM_GETICON, 0,
                                                                       0)) == LoadIconA(nullptr, IDI_WARNING);
            const RECT field = client_rect_of(GetDlgItem(prompt, IDC_OVERWRITE_TEXT));
            RECT client{};
            GetClientRect(prompt, &client);
            // Starts true and stays so if each button begins at or below the text's lower edge and
            // ends within the client area.
            buttons_below_text = true;
            for (const auto& [button, label] : buttons) {
                const RECT place = client_rect_of(GetDlgItem(prompt, button));
                buttons_below_text = buttons_below_text && place.top >= field.bottom && place.bottom <= client.bottom;
            }
            // A prompt is a top-level window, so its link to the progress dialog is its owner.
            owned_by_progress = text_of(GetWindow(prompt, GW_OWNER)) == "Copying ...";
            save_picture(prompt, "modern_overwrite_prompt");
            press_enter(prompt);
            EXPECT_TRUE(wait_until_gone(prompt));
            // The kept file makes the report hold something: its window follows.
            HWND report = wait_for_own_window(copy_report_caption);
            ASSERT_NE(report, nullptr);
            // Read before the click on OK, which takes the list away with its window.
            rows = rows_of(report);
            click(report, IDOK);
            EXPECT_TRUE(wait_until_gone(report));
        });
        // Returns when the copy is over and its windows are closed. The closing brace then joins
        // the script, which makes its variables readable here without a lock.
        dialog->show(nullptr);
    }
    EXPECT_EQ(errors.texts, std::vector<std::string>{});

    // An rfind from position 0 can match at the very start alone, so this asks whether the text
    // begins so.
    EXPECT_EQ(text.rfind("The folder \"" + target + "\" already has a file named \"" + wide_name +
                             "\".\n\nDo you want to replace it with the file being copied?\n\n",
                         0),
              0u)
        << text;
    // "old file\n" has 9 bytes, and the time is the one set above, written by the same user
    // settings.
    EXPECT_EQ(line_with(text, "Existing file: "), "Existing file: 9 bytes, modified " + local_time_text(old_file_time))
        << text;
    const std::string copied = line_with(text, "File being copied: ");
    // The exact size stands in brackets after a rounded one. From "(600,000 bytes), modified ..."
    // the part between the two positions is "(600,000", and digits_of leaves "600000".
    const std::size_t open = copied.find('('), close = copied.find(" bytes)");
    // An ASSERT, because substr throws if it is given a position that was not found.
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << text;
    EXPECT_EQ(digits_of(copied.substr(open, close - open)), "600000") << copied;
    EXPECT_EQ(copied.substr(close), " bytes), modified " + local_time_text(unix_to_filetime(wide_name_mtime)));
    for (const char* answer : {"Yes replaces the existing file", "No keeps it", "Yes to All and No to All",
                               "Abort stops the copy; the files copied so far stay."})
        EXPECT_NE(text.find(answer), std::string::npos) << answer << " in " << text;

    // Comparing the whole vector checks the order as well, and that there is no further button.
    // The '&' marks the access key and belongs to the button's text.
    EXPECT_EQ(buttons, (std::vector<std::pair<int, std::string>>{{IDC_OVERWRITE_YES, "&Yes"},
                                                                 {IDC_OVERWRITE_YES_TO_ALL, "Yes to All"},
                                                                 {IDC_OVERWRITE_NO, "&No"},
                                                                 {IDC_OVERWRITE_NO_TO_ALL, "No to All"},
                                                                 {IDC_OVERWRITE_ABORT, "&Abort"}}));
    EXPECT_EQ(focus, IDC_OVERWRITE_NO);
    EXPECT_EQ(default_button, IDC_OVERWRITE_NO);
    EXPECT_TRUE(warning_icon);
    EXPECT_TRUE(buttons_below_text) << "the prompt grows to show its whole text above the buttons";
    EXPECT_TRUE(owned_by_progress);

    EXPECT_EQ(read_file(target_file(wide_name)), "old file\n") << "Enter, which is No, keeps the old file";
    // The file after the kept one arrived, so No skips one file and does not end the copy.
    EXPECT_TRUE(arrived_whole("after.txt"));
    EXPECT_EQ(rows, (std::vector<report_row>{
                        {"Skipped, the target existed", wide_name, "'" + target_file(wide_name) + "' was kept"}}));
}

// The other answers do what the prompt says of them.
struct overwrite_answer_case {
    const char* name;
    // The control number that the script clicks in the prompt.
    int button;
    bool replaced;                   // the old file gave way to the copied one
    bool after_copied;               // the file after it in the selection
    std::vector<report_row> report;  // none: no report window
};

// Names the case in GoogleTest's messages.
void PrintTo(const overwrite_answer_case& c, std::ostream* out) { *out << c.name; }

// Joins the fixture with GoogleTest's parameter interface, so that the test below can use both
// select() and GetParam().
class modern_overwrite_answers : public modern_questions, public testing::WithParamInterface<overwrite_answer_case> {};

// Runs once for each case: the script gives the case's answer, then the files in the target and
// the rows of the report are compared with what the case expects.
TEST_P(modern_overwrite_answers, do_what_the_prompt_says) {
    const overwrite_answer_case& c = GetParam();
    select({wide_name, "after.txt"});
    // The case's name is part of the folder, so the cases do not meet each other's files.
    target = backslashed(fresh_target_folder(std::string("modern_overwrite_") + c.name));
    write_file(target_file(wide_name), "old file\n");
    host_target_files files(program_mode::modern);
    auto dialog = make_dialog(files);
    std::vector<report_row> rows;
    watchdog guard(120, "a modern overwrite answer");
    {
        script_thread script([&] {
            HWND prompt = wait_for_box_with(IDC_OVERWRITE_NO);
            ASSERT_NE(prompt, nullptr);
            click(prompt, c.button);
            EXPECT_TRUE(wait_until_gone(prompt));
            // With nothing to report no window comes; waiting for one would use up the whole
            // timeout and then fail.
            if (c.report.empty()) return;
            HWND report = wait_for_own_window(copy_report_caption);
            ASSERT_NE(report, nullptr);
            rows = rows_of(report);
            click(report, IDOK);
            EXPECT_TRUE(wait_until_gone(report));
        });
        // The prompt and the report have expected captions and are left to the script; another box
        // would be recorded and answered. The list is read inside the block because it goes away
        // with the watcher.
        box_watcher others({caption, copy_report_caption});
        dialog->show(nullptr);
        EXPECT_EQ(others.seen(), std::vector<std::string>{});
    }
    if (c.replaced)
        EXPECT_TRUE(arrived_whole(wide_name));
    else
        EXPECT_EQ(read_file(target_file(wide_name)), "old file\n");
    if (c.after_copied)
        EXPECT_TRUE(arrived_whole("after.txt"));
    else
        EXPECT_FALSE(exists(target_file("after.txt")));
    std::vector<report_row> expected = c.report;
    // The target's path is known at run time only, so the table holds a mark of 7 characters that
    // is replaced here. Rows without the mark stay as they are.
    for (report_row& row : expected)
        if (const auto at = row.reason.find("{asked}"); at != std::string::npos)
            row.reason.replace(at, 7, target_file(wide_name));
    EXPECT_EQ(rows, expected);
}

// At Abort neither the file asked about, whose old target stays, nor the rest is
// reached. "{asked}" stands for the target asked about.
const std::vector<report_row> abort_rows{
    {"Not reached, the copy ended early", wide_name, "the copy was ended at the question about it; '{asked}' was kept"},
    {"Not reached, the copy ended early", "after.txt", "the copy ended before it came to this item"},
};

// The last argument makes the case's name the end of the test's name, where GoogleTest allows just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(answers, modern_overwrite_answers,
                         testing::Values(overwrite_answer_case{"yes", IDC_OVERWRITE_YES, true, true, {}},
                                         overwrite_answer_case{"abort", IDC_OVERWRITE_ABORT, false, false, abort_rows}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancel has to arrive while the copy is running, which a fast copy would make a matter of luck. A
// held write keeps it in the middle until the confirmation has been read.
TEST_F(modern_questions, the_cancel_confirmation_goes_on_with_enter) {
    select({wide_name, "after.txt"});
    target = backslashed(fresh_target_folder("modern_cancel_no"));
    controlled_target_files files(program_mode::modern);
    // Set before show() starts the copy, so that the write cannot slip past.
    files.hold_write(1);
    auto dialog = make_dialog(files);

    std::string text;
    int focus = -1;
    bool yes_and_no = false, went_on = false;
    watchdog guard(120, "the modern cancel confirmation");
    {
        script_thread script([&] {
            // The Cancel below is pressed only after the copy has reached the held write.
            ASSERT_TRUE(files.wait_until_held());
            HWND window = wait_for_own_window("Copying ...");
            ASSERT_NE(window, nullptr);
            click(window, IDCANCEL);
            HWND box = wait_for_box_with(IDNO);
            ASSERT_NE(box, nullptr) << "a confirmation with the caption " << caption;
            text = box_text(box);
            focus = focused_control(box);
            // Yes without Cancel tells a Yes/No box from one with three buttons.
            yes_and_no = GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDCANCEL) == nullptr;
            save_picture(box, "modern_cancel_confirmation");
            // Without this the held write would keep the copy from finishing, and the wait for the
            // progress dialog to close would run out.
            files.release();
            press_enter(box);
            EXPECT_TRUE(wait_until_gone(box));
            // The copy goes on and closes its dialog by itself.
            went_on = wait_until_gone(window, 60000);
        });
        // The report's caption is not in this list, so a report window would be recorded and fail
        // the check below.
        box_watcher others({caption});
        dialog->show(nullptr);
        EXPECT_EQ(others.seen(), std::vector<std::string>{}) << "no report: everything was copied";
    }
    EXPECT_EQ(text, "The copy to the folder \"" + target +
                        "\" is not finished. Do you want to stop it?\n\nYes stops the copy: the files copied so far "
                        "stay, and the file being copied is removed. No goes on with the copy.");
    EXPECT_EQ(focus, IDNO) << "No, which loses nothing, is the default";
    EXPECT_TRUE(yes_and_no);
    EXPECT_TRUE(went_on);
    EXPECT_EQ(errors.texts, std::vector<std::string>{});
    for (const std::string& name : {wide_name, std::string("after.txt")}) EXPECT_TRUE(arrived_whole(name)) << name;
}

// A target on the fixture's 1 MiB tmpfs with all but about 200 KiB of it taken
// by a filler file, so that the 600,000 bytes of the wide-named file do not fit.
class full_disk : public modern_questions {
protected:
    // Skips the test if the marker file of the small disk is missing. Otherwise it clears what an
    // earlier run left there, then measures the free space and writes the filler; measuring first
    // would count the leftovers as used.
    void SetUp() override {
        if (!exists(question_file("full/mounted"))) GTEST_SKIP() << "no tmpfs (the fixture needs root)";
        const std::string disk = backslashed(question_file("full"));
        std::filesystem::remove_all(std::filesystem::u8path(disk + "\\out"));
        std::filesystem::remove(std::filesystem::u8path(disk + "\\filler"));
        std::filesystem::create_directories(std::filesystem::u8path(disk + "\\out"));
        target = disk + "\\out";
        filler = disk + "\\filler";
        ULARGE_INTEGER free{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(wide_of(disk, CP_UTF8).c_str(), &free, nullptr, nullptr));
        // More than 400 KiB must be free, so the subtraction of 200 KiB in the next step cannot
        // wrap around, and the filler gets at least that much.
        ASSERT_GT(free.QuadPart, 400u * 1024);
        // With 1,000,000 bytes free the filler takes 795,200 and leaves 204,800, so the file's
        // 600,000 bytes start to go in and then run out of space.
        write_file(filler, std::string(static_cast<std::size_t>(free.QuadPart - 200 * 1024), 'f'));
        select({wide_name});
    }
    // After the Retry test the filler is already gone; remove() then just returns false.
    void TearDown() override { std::filesystem::remove(std::filesystem::u8path(filler)); }

    // Both tests on the full disk compare with this one text, whichever answer they give.
    std::string expected_text() const {
        return "There is not enough space on the disk to copy \"" + wide_name + "\" into the folder \"" + target +
               "\".\n\nFree some space on that disk, then choose Retry to go on with this file. Cancel ends the "
               "copy: the files copied so far stay, and this file is removed.";
    }

    std::string filler;
};

// The script frees the space while the question is open and then chooses Retry. The copy must go
// on with the same file, and its bytes must match the source even though part of them was written
// before the disk was full.
TEST_F(full_disk, retry_after_space_is_freed_finishes_the_file) {
    host_target_files files(program_mode::modern);
    auto dialog = make_dialog(files);
    std::string text;
    int focus = -1;
    bool retry_and_cancel = false, owned_by_progress = false;
    watchdog guard(120, "the modern full-disk question, Retry");
    {
        script_thread script([&] {
            HWND box = wait_for_box_with(IDRETRY);
            ASSERT_NE(box, nullptr) << "a Retry box with the caption " << caption;
            text = box_text(box);
            focus = focused_control(box);
            // Cancel is there and OK is not: with the Retry searched for above, that makes it a
            // Retry/Cancel box.
            retry_and_cancel = GetDlgItem(box, IDCANCEL) != nullptr && GetDlgItem(box, IDOK) == nullptr;
            owned_by_progress = text_of(GetWindow(box, GW_OWNER)) == "Copying ...";
            save_picture(box, "modern_disk_full");
            // Before the click: a Retry on a disk that is still full would bring the same question
            // again.
            std::filesystem::remove(std::filesystem::u8path(filler));
            click(box, IDRETRY);
        });
        // The question has the expected caption and is left to the script. A report window would
        // be recorded, as its caption is not listed.
        box_watcher others({caption});
        dialog->show(nullptr);
        EXPECT_EQ(others.seen(), std::vector<std::string>{}) << "no report: the file arrived";
    }
    EXPECT_EQ(text, expected_text());
    EXPECT_EQ(focus, IDRETRY);
    EXPECT_TRUE(retry_and_cancel);
    EXPECT_TRUE(owned_by_progress);
    EXPECT_EQ(errors.texts, std::vector<std::string>{});
    EXPECT_TRUE(arrived_whole(wide_name));
}

// Cancel at the full disk must remove the partly written file and name it in the report. The same
// report window is then made larger and smaller, and the places of its list and button are
// compared before and after.
TEST_F(full_disk, cancel_ends_the_copy_with_the_file_in_a_report_window_that_sizes) {
    host_target_files files(program_mode::modern);
    auto dialog = make_dialog(files);
    std::string text, heading;
    std::vector<report_row> rows;
    RECT opened{}, list_before{}, list_after{}, close_before{}, close_after{}, shrunk{};
    RECT client_before{}, client_after{};
    watchdog guard(120, "the modern full-disk question, Cancel");
    {
        script_thread script([&] {
            HWND box = wait_for_box_with(IDRETRY);
            ASSERT_NE(box, nullptr);
            text = box_text(box);
            click(box, IDCANCEL);
            HWND report = wait_for_own_window(copy_report_caption);
            ASSERT_NE(report, nullptr) << "the report window after the Cancel";
            heading = wide_text(GetDlgItem(report, copy_report_heading));
            rows = rows_of(report);
            // The places at opening are taken before the first resize, as the later checks measure
            // against them.
            GetWindowRect(report, &opened);
            GetClientRect(report, &client_before);
            list_before = client_rect_of(GetDlgItem(report, copy_report_list));
            close_before = client_rect_of(GetDlgItem(report, IDOK));
            save_picture(report, "modern_copy_report_opened");
            // As a drag of the lower right corner would, kept on the screen for the picture.
            SetWindowPos(report, nullptr, 10, 10, opened.right - opened.left + 300, opened.bottom - opened.top + 200,
                         SWP_NOZORDER);
            // The frame keeps its thickness, so the client area should gain the same 300 and 200
            // as the window.
            GetClientRect(report, &client_after);
            list_after = client_rect_of(GetDlgItem(report, copy_report_list));
            close_after = client_rect_of(GetDlgItem(report, IDOK));
            save_picture(report, "modern_copy_report_sized");
            // Asks for far less than the opening size, which the window should refuse. The
            // position 0, 0 is ignored because of SWP_NOMOVE.
            SetWindowPos(report, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER);
            GetWindowRect(report, &shrunk);
            click(report, IDOK);
            EXPECT_TRUE(wait_until_gone(report));
        });
        dialog->show(nullptr);
    }
    EXPECT_EQ(text, expected_text());
    EXPECT_EQ(errors.texts, std::vector<std::string>{});
    EXPECT_FALSE(exists(target_file(wide_name))) << "the part that fitted is removed";

    // The check stops at "because: ", since the words that follow are the reason for the failure
    // and not fixed here.
    EXPECT_EQ(heading.rfind("The copy ended early: Can't write file '" + target_file(wide_name) + "', because: ", 0),
              0u)
        << heading;
    // The reason may bring its own full stop; two in a row would mean that the heading had added
    // another.
    EXPECT_EQ(heading.find(".."), std::string::npos) << heading;
    EXPECT_NE(heading.find(". 1 item was not copied as it is on the volume:"), std::string::npos) << heading;
    // An ASSERT, as the lines below read rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].what, "Failed");
    EXPECT_EQ(rows[0].source, wide_name);
    EXPECT_EQ(rows[0].reason.rfind("Can't write file '" + target_file(wide_name) + "', because: ", 0), 0u)
        << rows[0].reason;

    // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
    const int grew_x = client_after.right - client_before.right, grew_y = client_after.bottom - client_before.bottom;
    EXPECT_EQ(grew_x, 300);
    EXPECT_EQ(grew_y, 200);
    EXPECT_EQ(list_after.right - list_after.left, list_before.right - list_before.left + grew_x) << "the list widens";
    EXPECT_EQ(list_after.bottom - list_after.top, list_before.bottom - list_before.top + grew_y) << "and grows down";
    // Compares the distance to the edge: a button that ends at 590 in a client area 600 wide must
    // end at 890 when that becomes 900.
    EXPECT_EQ(client_after.right - close_after.right, client_before.right - close_before.right)
        << "Close keeps its place in the lower right corner";
    EXPECT_EQ(client_after.bottom - close_after.bottom, client_before.bottom - close_before.bottom);
    // The window was 300 wider and 200 higher just before, so equal sizes show that shrinking
    // stopped exactly at the size it opened with.
    EXPECT_EQ(shrunk.right - shrunk.left, opened.right - opened.left) << "no smaller than it opened";
    EXPECT_EQ(shrunk.bottom - shrunk.top, opened.bottom - opened.top);
}

}  // namespace
