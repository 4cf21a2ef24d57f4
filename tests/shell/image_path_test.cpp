// The real fennrook-image.exe given an image whose path no ANSI code page spells
// (Japanese and Greek, started through CreateProcessW): the path comes through
// the wide command line and the image opens, in both modes; one letter changed,
// the scan reports the missing file. The program's manifest makes its own code
// page UTF-8 where Windows honours that; the wide calls do not depend on it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "base/wide_text.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/test_env.h"

namespace {

// What the frame's status bar says once the start scan has listed the drives
// ("N object(s)"); empty when it never does.
std::string listed_status(HWND frame) {
    const HWND status = FindWindowExA(frame, nullptr, STATUSCLASSNAMEA, nullptr);
    for (int i = 0; status && i < 300; ++i) {
        // Sent, not GetWindowText: that gives another process's window its creation text.
        char text[256] = {};
        DWORD_PTR length = 0;
        SendMessageTimeoutA(status, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                            &length);
        if (std::string(text).find("object(s)") != std::string::npos) return text;
        Sleep(100);
    }
    return {};
}

struct run_result {
    std::string status;
    bool error_box = false;
    // Modern mode's plain message, its text.
    std::string notice;
};

run_result run_program(const std::wstring& arguments, const std::string& picture) {
    const std::wstring exe = wide_of(FENNROOK_IMAGE_EXE, CP_UTF8);
    shell_test::child_process program(L"\"" + exe + L"\" " + arguments);
    EXPECT_TRUE(program.started());
    run_result result;
    const HWND frame = program.wait_for_frame();
    EXPECT_NE(frame, nullptr);
    if (!frame) return result;
    result.status = listed_status(frame);
    // An image that does not open ends the scan with this box.
    if (const HWND box = shell_test::wait_for_window("Program error!", shell_test::caption_match::exact, 500)) {
        result.error_box = true;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
    }
    // Modern mode names an image that does not open in a plain box.
    const HWND notice = shell_test::wait_for_top_level(
        [&](HWND window) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char class_name[16] = {};
            GetClassNameA(window, class_name, sizeof class_name);
            return owner == program.id() && IsWindowVisible(window) && lstrcmpA(class_name, "#32770") == 0 &&
                   shell_test::window_text(window) == "Fennrook";
        },
        500);
    if (notice) {
        result.notice = shell_test::message_box_text(notice);
        PostMessageA(notice, WM_COMMAND, IDOK, 0);
    }
    if (!picture.empty()) {
        const std::string path = shell_test::output_folder("shell_image_path") + "\\" + picture;
        EXPECT_TRUE(shell_test::save_settled_picture(frame, path)) << path;
        std::printf("saved %s\n", path.c_str());
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    program.wait();
    return result;
}

// Copies the fixture's image into a folder and a file named in Japanese and Greek.
std::wstring wide_named_copy() {
    const std::wstring folder = wide_of(test_env::tmp_dir() + "\\shell_image_path", CP_UTF8) + L"\\\u6620\u50CF";
    CreateDirectoryW(wide_of(test_env::tmp_dir() + "\\shell_image_path", CP_UTF8).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring image = folder + L"\\\u0394\u03AF\u03C3\u03BA\u03BF\u03C2 \u6620\u50CF.img";
    const std::wstring source = wide_of(test_env::native_path(test_env::tmp_dir() + "/views/bare.img"), CP_UTF8);
    EXPECT_TRUE(CopyFileW(source.c_str(), image.c_str(), FALSE)) << GetLastError();
    return image;
}

TEST(image_path, an_image_named_beyond_the_ansi_code_page_opens_in_both_modes) {
    const std::wstring image = wide_named_copy();
    for (const wchar_t* mode : {L"", L"--classic "}) {
        SCOPED_TRACE(utf8_of(mode));
        const run_result wide =
            run_program(mode + (L"\"" + image + L"\""), *mode ? "classic-wide-image.bmp" : "modern-wide-image.bmp");
        EXPECT_FALSE(wide.error_box);
        EXPECT_EQ(wide.status, "1 object(s)") << "the bare volume is the one drive";
    }
    // The same name with one letter changed names no file: modern mode names it
    // in its plain message (read here through the code page of this process).
    std::wstring missing = image;
    missing[missing.size() - 5] = L'\u5B57';
    const run_result missed = run_program(L"\"" + missing + L"\"", {});
    EXPECT_FALSE(missed.error_box);
    EXPECT_NE(missed.notice.find("shell_image_path\\"), std::string::npos) << missed.notice;
    EXPECT_NE(missed.notice.find(".img\n    The file does not exist."), std::string::npos) << missed.notice;
}

}  // namespace
