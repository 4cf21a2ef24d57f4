// The real fennrook-image.exe run twice on the modern fixture's volume under the
// program's own key: the window moved and a folder chosen from the keyboard in the
// first run are where the second run starts; a classic run leaves no Modern key.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/app_settings.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/test_env.h"

namespace {

const std::string real_key = app_settings::default_key_path;
// A sibling of the real key, not a subkey, so deleting the real key's tree leaves the copy alone.
// It is built from real_key and must stay defined after it.
const std::string kept_key = real_key + "_kept_by_modern_restart_test";

// The program's key as it was before, put back after the test.
class real_key_kept {
public:
    // Moves the present settings aside and leaves no key, so the first run in each test starts as
    // on a new machine.
    real_key_kept() {
        // RegCopyTreeA adds to what is there, so values from an old copy would mix with the new
        // ones.
        RegDeleteTreeA(HKEY_CURRENT_USER, kept_key.c_str());
        HKEY real = nullptr;
        // With no key to begin with, had_ stays false and the destructor leaves none behind.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, real_key.c_str(), 0, KEY_READ, &real) == ERROR_SUCCESS) {
            HKEY kept = nullptr;
            RegCreateKeyExA(HKEY_CURRENT_USER, kept_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &kept, nullptr);
            // A null subkey copies the opened key itself, with its values and all that lies below
            // it.
            had_ = kept && RegCopyTreeA(real, nullptr, kept) == ERROR_SUCCESS;
            if (kept) RegCloseKey(kept);
            RegCloseKey(real);
        }
        RegDeleteTreeA(HKEY_CURRENT_USER, real_key.c_str());
    }
    ~real_key_kept() {
        // What the test runs wrote goes first; otherwise values that were not there before would
        // stay among the restored ones.
        RegDeleteTreeA(HKEY_CURRENT_USER, real_key.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, real_key.c_str());
        if (had_) {
            HKEY kept = nullptr;
            HKEY real = nullptr;
            RegOpenKeyExA(HKEY_CURRENT_USER, kept_key.c_str(), 0, KEY_READ, &kept);
            RegCreateKeyExA(HKEY_CURRENT_USER, real_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &real, nullptr);
            if (kept && real) RegCopyTreeA(kept, nullptr, real);
            if (kept) RegCloseKey(kept);
            if (real) RegCloseKey(real);
        }
        // The copy is dropped last, after it has been read back.
        RegDeleteTreeA(HKEY_CURRENT_USER, kept_key.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kept_key.c_str());
    }
    // With two guards for one key, the second destructor would delete the settings just restored
    // and find no copy to restore from.
    real_key_kept(const real_key_kept&) = delete;
    real_key_kept& operator=(const real_key_kept&) = delete;

private:
    // True once the copy succeeded; it decides whether the destructor writes anything back.
    bool had_ = false;
};

// Reads the caption as UTF-16 and turns what is not ASCII into '?', so the result does not depend
// on the code page. Captions over 511 characters are cut, which would lose the ending that
// wait_for_title_ending looks for.
std::string wide_title(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    std::string out;
    for (const wchar_t* p = text; *p; ++p) out += static_cast<char>(*p < 128 ? *p : '?');
    return out;
}

// Waits until the frame's caption ends with `ending`; the caption then.
std::string wait_for_title_ending(HWND frame, const std::string& ending) {
    std::string title;
    // Looks up to 100 times, 100 ms apart, about 10 seconds. After that the last caption seen is
    // returned, so a failed check shows what was there instead.
    for (int i = 0; i < 100; ++i) {
        title = wide_title(frame);
        // The length is compared first because the subtraction is unsigned and would wrap for a
        // caption shorter than the ending.
        if (title.size() >= ending.size() && title.compare(title.size() - ending.size(), ending.size(), ending) == 0)
            break;
        Sleep(100);
    }
    return title;
}

// A key as the program's own loop gets it in its tree: down, the character it makes, up.
void press_in(HWND pane, WORD key, wchar_t character = 0) {
    // Posted straight to the pane, so the keys arrive even if another window has the focus. The 1
    // is the repeat count.
    PostMessageW(pane, WM_KEYDOWN, key, 1);
    if (character) PostMessageW(pane, WM_CHAR, character, 1);
    // Bits 30 and 31 are set in a key-up message: the key was down before and is now being
    // released.
    PostMessageW(pane, WM_KEYUP, key, 1 | (3u << 30));
    // Lets the tree act on one key before the next. A much longer pause could make it take each
    // letter as a new search rather than as part of "doc".
    Sleep(250);
}

// Only a REG_DWORD is accepted; a value of another type counts as missing, and nullopt then fails
// the comparison with a number.
std::optional<DWORD> modern_value(const char* name) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, (real_key + "\\Modern").c_str(), name, RRF_RT_REG_DWORD, nullptr, &data,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

std::string image() { return test_env::native_path(test_env::tmp_dir() + "/views_modern/modern.img"); }

TEST(modern_restart, the_window_place_and_the_folder_come_back) {
    real_key_kept kept;
    // Kept outside the block because the second run's caption is compared with it.
    std::string docs_title;
    {
        shell_test::child_process program("\"" FENNROOK_IMAGE_EXE "\" \"" + image() + "\"");
        ASSERT_TRUE(program.started());
        HWND frame = program.wait_for_frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(wait_for_title_ending(frame, "My Computer - Fennrook"), "My Computer - Fennrook");
        SetWindowPos(frame, nullptr, 130, 70, 760, 520, SWP_NOZORDER);
        // Looks at direct children of the frame only, so the tree must not be nested deeper.
        HWND tree = FindWindowExA(frame, nullptr, "SysTreeView32", nullptr);
        ASSERT_NE(tree, nullptr);
        // My Computer, its first child (the partition), that opened, then the
        // folder by its first letters.
        press_in(tree, VK_HOME);
        // Right on an open item goes to its first child and on a closed one opens it. The two
        // presses do what is wanted only if My Computer starts open and the partition closed.
        press_in(tree, VK_RIGHT);
        press_in(tree, VK_RIGHT);
        // Key codes of letters are those of the capitals, while the character message carries the
        // small letter that was typed.
        for (wchar_t c : {L'd', L'o', L'c'}) press_in(tree, static_cast<WORD>(towupper(c)), c);
        docs_title = wait_for_title_ending(frame, "/docs - Fennrook");
        shell_test::save_settled_picture(frame, shell_test::output_folder("shell") + "\\modern_first_run.bmp");
        ASSERT_NE(docs_title.find("/docs - Fennrook"), std::string::npos) << docs_title;
        PostMessageA(frame, WM_CLOSE, 0, 0);
        // The exit is awaited before the registry is read, so whatever the program saves while
        // closing is there.
        EXPECT_EQ(program.wait(), 1u);
    }
    EXPECT_EQ(modern_value("window_left"), 130u);
    EXPECT_EQ(modern_value("window_top"), 70u);
    // Edges are stored, not sizes: 130 + 760 = 890, and for the bottom 70 + 520 = 590.
    EXPECT_EQ(modern_value("window_right"), 890u);
    EXPECT_EQ(modern_value("window_bottom"), 590u);
    EXPECT_EQ(modern_value("window_maximized"), 0u);
    {
        shell_test::child_process program("\"" FENNROOK_IMAGE_EXE "\" \"" + image() + "\"");
        HWND frame = program.wait_for_frame();
        ASSERT_NE(frame, nullptr);
        // The whole caption is compared, so a docs folder reached by another path in front of it
        // would not pass.
        EXPECT_EQ(wait_for_title_ending(frame, "/docs - Fennrook"), docs_title);
        RECT at{};
        GetWindowRect(frame, &at);
        EXPECT_EQ(at.left, 130);
        EXPECT_EQ(at.top, 70);
        EXPECT_EQ(at.right - at.left, 760);
        EXPECT_EQ(at.bottom - at.top, 520);
        shell_test::save_settled_picture(frame, shell_test::output_folder("shell") + "\\modern_restarted.bmp");
        // Maximized, the next run starts maximized.
        ShowWindow(frame, SW_MAXIMIZE);
        // The frame belongs to another process; the pause lets it finish maximizing before it is
        // told to close.
        Sleep(300);
        PostMessageA(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.wait(), 1u);
    }
    EXPECT_EQ(modern_value("window_maximized"), 1u);
    EXPECT_EQ(modern_value("window_left"), 130u) << "the normal place stays the one to go back to";
    {
        shell_test::child_process program("\"" FENNROOK_IMAGE_EXE "\" \"" + image() + "\"");
        HWND frame = program.wait_for_frame();
        ASSERT_NE(frame, nullptr);
        // Checked once, without a retry, as soon as the frame is visible, so it has to be
        // maximized from the moment it shows.
        EXPECT_TRUE(IsZoomed(frame));
        PostMessageA(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.wait(), 1u);
    }
}

TEST(modern_restart, a_classic_run_writes_no_modern_values) {
    // Besides keeping the settings, this removes any Modern key from before; without that its
    // absence below would prove nothing.
    real_key_kept kept;
    // Classic reads no ext4: the ext2 image of the views' tests.
    const std::string ext2_image = test_env::native_path(test_env::tmp_dir() + "/views/bare.img");
    shell_test::child_process program("\"" FENNROOK_IMAGE_EXE "\" --classic \"" + ext2_image + "\"");
    HWND frame = program.wait_for_frame();
    ASSERT_NE(frame, nullptr);
    // Gives the caption time to change after the frame appears, so that a later, different one
    // would be caught.
    Sleep(500);
    EXPECT_EQ(shell_test::window_text(frame), "Fennrook");
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.wait(), 1u);
    HKEY modern = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, (real_key + "\\Modern").c_str(), 0, KEY_READ, &modern), ERROR_SUCCESS);
    // Set only when the key was found after all, that is, when the check above has failed.
    if (modern) RegCloseKey(modern);
    HKEY main_key = nullptr;
    // Shows that this run did save its settings, so the missing Modern key is not just the result
    // of a run that wrote nothing.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, real_key.c_str(), 0, KEY_READ, &main_key), ERROR_SUCCESS)
        << "the classic values were written";
    if (main_key) RegCloseKey(main_key);
}

}  // namespace
