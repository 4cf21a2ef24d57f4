// shell_test_support: registry scratch keys, loop and box helpers, child processes, screenshots.
#include "tests/shell/shell_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resources/resource_ids.h"
#include "shell/main_frame.h"
#include "tests/support/test_env.h"

namespace shell_test {

namespace {

// An empty subkey gives the root itself, without a trailing backslash that would make it another
// path.
std::string key_path(const std::string& root, const std::string& subkey) {
    return subkey.empty() ? root : root + "\\" + subkey;
}

// Ends a message loop the first time it has nothing to do; run_until_idle puts it in for a single
// run.
class quit_when_idle final : public kit::idle_handler {
public:
    bool on_idle(int) override {
        PostQuitMessage(0);
        return false;
    }
};

}  // namespace

// The process id in the path keeps test programs that run at the same time apart. The key is
// cleared at once, as ids are reused and an earlier run may have left one of the same name.
scratch_key::scratch_key(const std::string& name)
    : path_("Software\\Quorvane\\FennrookTests\\" + name + "_" + std::to_string(GetCurrentProcessId())) {
    remove();
}

scratch_key::~scratch_key() { remove(); }

bool scratch_key::exists(const std::string& subkey) const {
    HKEY key = nullptr;
    // Opens and does not create, so asking about a key never brings it into being.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path(path_, subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Reads a number of any registry type as long as it is exactly 4 bytes. A longer value makes the
// call fail and a shorter one is caught by the size, so both give nullopt; tests that care about
// the type ask type_of.
std::optional<DWORD> scratch_key::dword(const std::string& subkey, const std::string& value) const {
    DWORD data = 0;
    // Goes in as the room in data and comes back as the number of bytes the value has.
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, key_path(path_, subkey).c_str(), value.c_str(), RRF_RT_ANY, nullptr, &data,
                     &size) != ERROR_SUCCESS ||
        size != sizeof data)
        return std::nullopt;
    return data;
}

std::optional<DWORD> scratch_key::type_of(const std::string& subkey, const std::string& value) const {
    DWORD type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, key_path(path_, subkey).c_str(), value.c_str(), RRF_RT_ANY, &type, nullptr,
                     nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return type;
}

void scratch_key::set_dword(const std::string& subkey, const std::string& value, DWORD data) const {
    set_raw(subkey, value, REG_DWORD, &data, sizeof data);
}

// Makes the keys on the way if they are missing and stores the bytes as they are, whether or not
// they suit the type; the tests need such odd values. A failure is not reported and shows later as
// a missing value.
void scratch_key::set_raw(const std::string& subkey, const std::string& value, DWORD type, const void* data,
                          DWORD size) const {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_path(path_, subkey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, value.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

// Called at both ends of the object's life. Only this key goes; its FennrookTests parent stays,
// since other runs may have keys under it.
void scratch_key::remove() const {
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
}

// Call it only while a test is running: outside one, current_test_info gives null, which is used
// here unchecked.
std::string current_test_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests have slashes in their names, which would act as folder separators in a
    // file name.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

void run_until_idle(kit::message_loop& loop) {
    quit_when_idle quitter;
    loop.add_idle_handler(quitter);
    loop.run();
    // The handler lives on this function's stack, so the loop must forget it before the return.
    loop.remove_idle_handler(quitter);
}

void drain_messages() {
    MSG message{};
    // Never waits: it ends as soon as the queue is empty. A WM_QUIT is taken out as well, so a
    // loop started afterwards would not see it.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Looks through all top-level windows again and again until one is wanted or the time is up, and
// then gives null. The test runs on the calling thread and may be asked about windows of any
// process.
HWND wait_for_top_level(const std::function<bool(HWND)>& wanted, int timeout_ms) {
    struct search {
        const std::function<bool(HWND)>& wanted;
        HWND found = nullptr;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The time is checked before each look, so a timeout of 0 gives null without looking even
    // once.
    while (std::chrono::steady_clock::now() < deadline) {
        search s{wanted};
        EnumWindows(
            [](HWND window, LPARAM context) -> BOOL {
                auto& s = *reinterpret_cast<search*>(context);
                if (!s.wanted(window)) return TRUE;
                s.found = window;
                // Stops the enumeration, so the first match stays the result.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&s));
        if (s.found) return s.found;
        Sleep(20);
    }
    return nullptr;
}

HWND wait_for_window(const std::string& caption, caption_match match, int timeout_ms) {
    return wait_for_top_level(
        [&](HWND window) {
            if (!IsWindowVisible(window)) return false;
            // Read only for visible windows, after the cheaper check.
            const std::string text = window_text(window);
            return match == caption_match::exact ? text == caption : text.find(caption) != text.npos;
        },
        timeout_ms);
}

// Answers a modal box from a second thread, because the thread that opens the box is held in it.
// Make the object before opening the box. The capture of GetCurrentThreadId is evaluated here, so
// owner_thread is the maker's id and not the worker's.
box_answerer::box_answerer(std::string caption, int button, std::function<void(HWND)> inspect, caption_match match)
    : thread_([this, caption = std::move(caption), button, inspect = std::move(inspect), match,
               owner_thread = GetCurrentThreadId()] {
          HWND box = wait_for_window(caption, match);
          // The expected box did not come. Dialogs open on the maker's thread are cancelled
          // instead, so a test held by a box with another caption goes on and can fail rather than
          // hang.
          if (!box) {
              EnumThreadWindows(
                  owner_thread,
                  [](HWND window, LPARAM) -> BOOL {
                      char class_name[16] = {};
                      GetClassNameA(window, class_name, sizeof class_name);
                      if (lstrcmpA(class_name, "#32770") == 0) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                      return TRUE;
                  },
                  0);
              return;
          }
          // Runs on the worker thread while the box is still open.
          if (inspect) inspect(box);
          // Set before the click is posted: once the box closes, the test's thread goes on and may
          // look at this at once.
          answered_ = true;
          PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
      }) {}

// The thread uses this object, so it must have ended first. If no box came, this can take as long
// as the wait for it.
box_answerer::~box_answerer() { thread_.join(); }

std::string window_text(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The length asked for beforehand may be more than what is copied, and the text can change
    // between the calls, so the string is cut to the count really copied; a failure leaves it
    // empty.
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), length + 1)));
    return text;
}

// A message box may have a static control for its icon as well as one for its text, so the longest
// text is taken as the message. Without such a control the result is empty.
std::string message_box_text(HWND box) {
    std::string longest;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM context) -> BOOL {
            char class_name[32] = {};
            GetClassNameA(child, class_name, sizeof class_name);
            if (lstrcmpiA(class_name, "Static") == 0) {
                auto& best = *reinterpret_cast<std::string*>(context);
                std::string text = window_text(child);
                if (text.size() > best.size()) best = std::move(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&longest));
    return longest;
}

// No program name is given apart from the line, so Windows takes it from the first word; a path
// with spaces must be in quotes. If the start fails, process_ and id_ keep their initial values.
child_process::child_process(const std::string& command_line) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        // Only the process is waited for, and an open thread handle would be leaked.
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
    }
}

child_process::child_process(const std::wstring& command_line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may change the buffer it is given, so it gets a copy that can be written to,
    // with its own terminator.
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(L'\0');
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
    }
}

child_process::~child_process() {
    if (process_) {
        // Reached with the child still running when a test stopped early: it is ended so that no
        // window is left for the next test to find.
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
        CloseHandle(process_);
    }
}

// Gives the exit code, or nullopt if the child never started or had to be ended, so comparing the
// result with a code covers all three.
std::optional<DWORD> child_process::wait(int timeout_ms) {
    if (!process_) return std::nullopt;
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 99);
        // TerminateProcess returns before the process is gone. The handle stays open and is closed
        // by the destructor.
        WaitForSingleObject(process_, 5000);
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

HWND child_process::wait_for_frame(int timeout_ms) const {
    // The process id matters as well as the class, as a frame of another running copy has the same
    // class.
    return wait_for_top_level(
        [&](HWND window) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char class_name[64] = {};
            GetClassNameA(window, class_name, sizeof class_name);
            return owner == id_ && lstrcmpA(class_name, main_frame::class_name) == 0 && IsWindowVisible(window);
        },
        timeout_ms);
}

std::string beside_this_program(const std::string& file_name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Keeps the last separator. If there is none, npos + 1 wraps to 0 and the bare file name is
    // returned.
    folder.resize(folder.find_last_of("\\/") + 1);
    return folder + file_name;
}

const view_mode_picture view_mode_pictures[4] = {{"large-icons", ID_VIEW_LARGE_ICONS},
                                                 {"small-icons", ID_VIEW_SMALL_ICONS},
                                                 {"list", ID_VIEW_LIST},
                                                 {"details", ID_VIEW_DETAILS}};

bool save_settled_picture(HWND window, const std::string& path) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Handles this thread's messages only; a window in a child process is painted by that process,
    // and the pause below has to be enough for it.
    drain_messages();
    Sleep(150);  // lets the X server show what was drawn before it is read back
    return save_window_picture(window, path);
}

// Copies the window's rectangle from the screen, not from the window, so it must be visible and
// whatever covers it is in the picture too.
std::optional<window_pixels> grab_window(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return std::nullopt;
    window_pixels grabbed;
    grabbed.width = r.right - r.left;
    grabbed.height = r.bottom - r.top;
    if (grabbed.width <= 0 || grabbed.height <= 0) return std::nullopt;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = grabbed.width;
    info.bmiHeader.biHeight = -grabbed.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel no row needs padding, so the bits can be read below as one run of width
    // times height pixels.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool grabbed_ok = false;
    if (picture) {
        HGDIOBJ previous = SelectObject(memory, picture);
        BitBlt(memory, 0, 0, grabbed.width, grabbed.height, screen, r.left, r.top, SRCCOPY);
        // GDI may still hold the copy in its batch; it has to be carried out before the bits are
        // read directly.
        GdiFlush();
        const std::size_t count = static_cast<std::size_t>(grabbed.width) * grabbed.height;
        grabbed.rgb.resize(count * 3);
        const auto* bgra = static_cast<const unsigned char*>(bits);
        for (std::size_t i = 0; i < count; ++i) {
            // Turns B, G, R and an unused byte into R, G, B: the bytes 10 20 30 00 become 30 20
            // 10.
            grabbed.rgb[i * 3] = bgra[i * 4 + 2];
            grabbed.rgb[i * 3 + 1] = bgra[i * 4 + 1];
            grabbed.rgb[i * 3 + 2] = bgra[i * 4];
        }
        grabbed_ok = true;
        // A bitmap cannot be deleted while it is selected into a device context, so the former one
        // goes back first.
        SelectObject(memory, previous);
        DeleteObject(picture);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!grabbed_ok) return std::nullopt;
    return grabbed;
}

bool save_window_picture(HWND window, const std::string& path) {
    const std::optional<window_pixels> grabbed = grab_window(window);
    if (!grabbed) return false;
    // A 24-bit BMP: rows bottom first, B, G, R, each row padded to 4 bytes.
    const std::size_t width = static_cast<std::size_t>(grabbed->width);
    const std::size_t height = static_cast<std::size_t>(grabbed->height);
    // Rounds up to the next multiple of 4: a width of 5 needs 15 bytes and gets (15 + 3) with the
    // low two bits cleared, 16.
    const std::size_t stride = (width * 3 + 3) & ~std::size_t{3};
    std::vector<unsigned char> rows(stride * height, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char* from = &grabbed->rgb[y * width * 3];
        // Turns the picture over: with a height of 3, row 0 goes to place 2 and row 2 to place 0.
        unsigned char* to = &rows[(height - 1 - y) * stride];
        for (std::size_t x = 0; x < width; ++x) {
            to[x * 3] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3];
        }
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = grabbed->width;
    // A positive height is what says that the rows run from the bottom up, matching the loop
    // above.
    header.biHeight = grabbed->height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + rows.size());
    bool saved = false;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        // The parts must follow in this order, and the first failed write stops the rest. A false
        // result can therefore leave a file that was only partly written.
        saved = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                std::fwrite(rows.data(), rows.size(), 1, out) == 1;
        std::fclose(out);
    }
    return saved;
}

std::string output_folder(const std::string& name) {
    // tmp_dir aborts without its variable rather than write into the work tree.
    const std::string root = test_env::tmp_dir();
    std::string folder = root + "\\" + name;
    // CreateDirectoryA makes one level at a time, so the root comes first and name must be a
    // single folder. A folder that already exists makes the call fail harmlessly, so the results
    // are not looked at.
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace shell_test
