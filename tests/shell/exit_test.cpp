// Exit codes and what reaches the registry, with the program running as a child process:
// a closed window ends with 1 and saves, "Yes" in the error box ends at once with -1 and
// saves nothing, "No" goes on, a window that cannot be made ends with 0; and the real
// fennrook-image.exe on a machine without its key.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "resources/resource_ids.h"
#include "shell/app_settings.h"
#include "shell/error_box.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/test_env.h"

namespace {

// Windows keeps exit codes as unsigned 32-bit numbers, so a program ending with -1 is seen from
// outside as 0xFFFFFFFF.
constexpr DWORD exit_code_minus_1 = static_cast<DWORD>(-1);

const char* const value_names[] = {"show_tool_bar", "show_status_bar", "view_type"};

// The 21 values as (subkey, name).
std::vector<std::pair<std::string, std::string>> value_places() {
    // Three values in the key itself, named by an empty subkey, then one in left_view, one more in
    // right_view and two widths for each of eight columns: 3 + 2 + 16 = 21.
    std::vector<std::pair<std::string, std::string>> places;
    for (const char* name : value_names) places.emplace_back("", name);
    places.emplace_back("left_view", "left_width");
    places.emplace_back("right_view", "auto_arrange_icons");
    for (int i = 0; i < 8; ++i) {
        places.emplace_back("right_view", "file_widths_" + std::to_string(i));
        places.emplace_back("right_view", "parts_widths_" + std::to_string(i));
    }
    return places;
}

class exit_codes : public ::testing::Test {
protected:
    // The key takes the name of the running test, so the tests do not see each other's settings.
    exit_codes() : key(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    std::unique_ptr<shell_test::child_process> start(const std::string& scenario) const {
        // A volume to find, so that the start scan has nothing to report.
        const std::string image = test_env::native_path(test_env::tmp_dir() + "/views/bare.img");
        // The order matches what the child reads: scenario first, settings key second, images from
        // the third on. Program and image are quoted because their paths may hold spaces. The key
        // path is not, so a space in it would shift the arguments.
        auto child =
            std::make_unique<shell_test::child_process>("\"" + shell_test::beside_this_program("shell_exit_child.exe") +
                                                        "\" " + scenario + " " + key.path() + " \"" + image + "\"");
        // An ASSERT can be used only in functions returning void, so a failed start is noted here
        // and the child is still returned.
        EXPECT_TRUE(child->started());
        return child;
    }

    shell_test::scratch_key key;
};

TEST_F(exit_codes, closing_the_window_ends_with_1_and_writes_what_changed) {
    key.set_dword("", "view_type", 1);
    auto child = start("run");
    HWND frame = child->wait_for_frame();
    ASSERT_NE(frame, nullptr);
    // Posted messages of one thread to one window are handled in order, so both commands have been
    // carried out before the close arrives.
    PostMessageA(frame, WM_COMMAND, ID_VIEW_LIST, 0);
    PostMessageA(frame, WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // Waiting for the end of the process comes first, because the settings are written on the way
    // out and would be missed if read earlier.
    EXPECT_EQ(child->wait(), 1u);
    EXPECT_EQ(key.dword("", "view_type"), 2u);
    EXPECT_EQ(key.dword("", "show_tool_bar"), 0u);
    for (const auto& [subkey, name] : value_places()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(key.dword(subkey, name).has_value());
    }
}

TEST_F(exit_codes, close_command_ends_with_1) {
    auto child = start("run");
    HWND frame = child->wait_for_frame();
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, ID_APP_CLOSE, 0);
    EXPECT_EQ(child->wait(), 1u);
}

TEST_F(exit_codes, yes_in_the_error_box_ends_at_once_with_minus_1_and_saves_nothing) {
    key.set_dword("", "view_type", 1);
    key.set_dword("left_view", "left_width", 5);
    // These three starting values are ones that a save would replace, so finding them unchanged
    // afterwards proves that nothing was written.
    key.set_dword("", "show_status_bar", 2);
    auto child = start("error-yes");
    std::string text;
    bool has_both_buttons = false;
    {
        shell_test::box_answerer answer(error_box_caption, IDYES, [&](HWND box) {
            text = shell_test::message_box_text(box);
            has_both_buttons = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO);
        });
    }
    EXPECT_EQ(text, "child error\n\nDo you want to terminate program? (... or, let's limp further)");
    EXPECT_TRUE(has_both_buttons);
    EXPECT_EQ(child->wait(), exit_code_minus_1);
    // The child switched to Details, clamped the pane to 40 and read the status bar as
    // hidden; none of it may reach the registry.
    EXPECT_EQ(key.dword("", "view_type"), 1u);
    EXPECT_EQ(key.dword("left_view", "left_width"), 5u);
    EXPECT_EQ(key.dword("", "show_status_bar"), 2u);
    // Was not in the key at the start, so a save would have added it.
    EXPECT_FALSE(key.dword("right_view", "file_widths_0").has_value());
}

TEST_F(exit_codes, no_in_the_error_box_goes_on_and_a_later_close_saves) {
    key.set_dword("", "view_type", 1);
    auto child = start("error-no");
    { shell_test::box_answerer answer(error_box_caption, IDNO); }
    // The child puts the answer into its title once the box is gone. IDNO is 7, so this title
    // shows both the answer and that the program carried on.
    HWND frame = shell_test::wait_for_window("answer 7");
    ASSERT_NE(frame, nullptr) << "error_box returned IDNO to its caller";
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(child->wait(), 1u);
    // The child switched to Details, stored as 3, before showing the box. An ordinary close saves
    // that over the 1 set above.
    EXPECT_EQ(key.dword("", "view_type"), 3u);
}

// Modern mode's terminate question: Enter answers No, and the program goes on.
TEST_F(exit_codes, enter_in_the_modern_error_box_answers_no) {
    auto child = start("error-enter");
    HWND box = shell_test::wait_for_window(error_box_caption);
    ASSERT_NE(box, nullptr);
    // The lowest four bits of a button's style hold its type, 1 for the default push button and 0
    // for a plain one; the remaining bits would spoil the comparison.
    const auto button_style = [box](int id) { return GetWindowLongA(GetDlgItem(box, id), GWL_STYLE) & 0x0F; };
    EXPECT_EQ(button_style(IDNO), BS_DEFPUSHBUTTON);
    EXPECT_EQ(button_style(IDYES), BS_PUSHBUTTON);
    shell_test::save_settled_picture(box, shell_test::output_folder("modern-messages") + "\\terminate_question.bmp");
    PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(box, WM_KEYUP, VK_RETURN, 0);
    HWND frame = shell_test::wait_for_window("answer 7");
    ASSERT_NE(frame, nullptr) << "Enter answered No";
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(child->wait(), 1u);
}

TEST_F(exit_codes, window_that_cannot_be_made_ends_with_0) {
    // In this scenario the child first registers a class under the frame's name whose procedure
    // refuses WM_NCCREATE, so creating the frame fails.
    auto child = start("no-window");
    EXPECT_EQ(child->wait(), 0u);
}

// Keeps the real program's key as it was around a test that runs the real program.
class real_key_guard {
public:
    real_key_guard() {
        for (const auto& place : value_places()) {
            DWORD data = 0;
            DWORD size = sizeof data;
            const std::string path = subkey_path(place.first);
            // A value that is absent gets no entry in saved_, so the destructor leaves it absent
            // too.
            if (RegGetValueA(HKEY_CURRENT_USER, path.c_str(), place.second.c_str(), RRF_RT_REG_DWORD, nullptr, &data,
                             &size) == ERROR_SUCCESS)
                saved_[place] = data;
        }
        // The tree goes first and then the key itself. The results are not checked, since the key
        // may not be there to begin with.
        RegDeleteTreeA(HKEY_CURRENT_USER, app_settings::default_key_path);
        RegDeleteKeyA(HKEY_CURRENT_USER, app_settings::default_key_path);
    }
    ~real_key_guard() {
        // Clears what the program wrote before putting the old values back, so its defaults do not
        // remain beside them. When nothing was saved, the key stays absent.
        RegDeleteTreeA(HKEY_CURRENT_USER, app_settings::default_key_path);
        RegDeleteKeyA(HKEY_CURRENT_USER, app_settings::default_key_path);
        for (const auto& [place, data] : saved_) {
            HKEY key = nullptr;
            // Opens the subkey or creates it, with any missing parents, so the saved values can be
            // restored in any order.
            if (RegCreateKeyExA(HKEY_CURRENT_USER, subkey_path(place.first).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) == ERROR_SUCCESS) {
                RegSetValueExA(key, place.second.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4);
                RegCloseKey(key);
            }
        }
    }
    real_key_guard(const real_key_guard&) = delete;
    real_key_guard& operator=(const real_key_guard&) = delete;

    static std::string subkey_path(const std::string& subkey) {
        return subkey.empty() ? app_settings::default_key_path
                              : std::string(app_settings::default_key_path) + "\\" + subkey;
    }
    // Empty both when the value is missing and when it is not a DWORD.
    static std::optional<DWORD> value(const std::string& subkey, const std::string& name) {
        DWORD data = 0;
        DWORD size = sizeof data;
        if (RegGetValueA(HKEY_CURRENT_USER, subkey_path(subkey).c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &data,
                         &size) != ERROR_SUCCESS)
            return std::nullopt;
        return data;
    }

private:
    std::map<std::pair<std::string, std::string>, DWORD> saved_;
};

TEST(real_program, first_run_on_a_machine_without_the_key_ends_with_1_and_leaves_all_21_defaults) {
    // Declared first and therefore destroyed last, after the child process object, also when an
    // ASSERT ends the test early.
    real_key_guard guard;
    const std::string image = test_env::native_path(test_env::tmp_dir() + "/views/bare.img");
    shell_test::child_process program("\"" FENNROOK_IMAGE_EXE "\" \"" + image + "\"");
    ASSERT_TRUE(program.started());
    HWND frame = program.wait_for_frame();
    ASSERT_NE(frame, nullptr);
    // Modern mode names the folder before it: "My Computer - Fennrook".
    const std::string title = shell_test::window_text(frame);
    // Compares the last eight letters: "My Computer - Fennrook" has 22, so the text from position
    // 14 is taken. A shorter title is compared whole, because the unsigned subtraction would wrap
    // around.
    EXPECT_EQ(title.substr(title.size() < 8 ? 0 : title.size() - 8), "Fennrook") << title;
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.wait(), 1u);
    for (const auto& [subkey, name] : value_places()) {
        SCOPED_TRACE(name);
        // The final 1 covers the three flags: tool bar, status bar and icon arranging.
        // "left_width" has its own branch and does not contain "widths", so the 100 applies to the
        // sixteen column widths.
        const DWORD expected = name == "view_type"                ? 0
                               : name == "left_width"             ? 200
                               : name.find("widths") != name.npos ? 100
                                                                  : 1;
        EXPECT_EQ(real_key_guard::value(subkey, name), expected);
    }
}

}  // namespace
