// dialog_driver: window searches, presses, texts, PNG pictures, the watchdog and the box watcher.
#include "tests/copy/win32/dialog_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include <commctrl.h>

#include "base/crc32.h"
#include "base/wide_text.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/test_env.h"

namespace copy_ui_test {

namespace {

// Class "#32770" is the system's class for dialogs, and message boxes have it too, so both count
// here. A hidden one does not.
bool is_own_dialog(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return false;
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    return lstrcmpA(class_name, "#32770") == 0;
}

std::vector<HWND> own_dialogs() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            if (is_own_dialog(window)) reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// PNG with stored (uncompressed) deflate blocks: no library needed, any viewer reads it.

void put_be32(std::vector<unsigned char>& out, std::uint32_t v) {
    // Most significant byte first, as PNG wants its numbers: 0x00000102 goes out as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void put_chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    // The start is taken after the length, because a chunk's checksum covers its type and data but
    // not the length in front of them.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32_of(out.data() + start, out.size() - start));
}

// `rgb_rows` must hold `height` rows of `width` * 3 bytes with no padding between them, the top
// row first; the row copies below run past its end otherwise.
std::vector<unsigned char> png_of(int width, int height, const std::vector<unsigned char>& rgb_rows) {
    std::vector<unsigned char> raw;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgb_rows.begin() + static_cast<std::ptrdiff_t>(y * row),
                   rgb_rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    std::vector<unsigned char> z{0x78, 0x01};
    // Adler-32 over the uncompressed bytes, which ends a zlib stream. A single byte 5 gives a = 6
    // and b = 6, stored as 0x00060006.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so longer data is split: 70,000 bytes become a block of
    // 65,535 with flag 0 and one of 4,465 with flag 1. The `at == 0` lets empty data still produce
    // its one final block.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        // The length goes low byte first, then its complement as a check: 4,465 is 0x1171 and
        // gives 71 11 8E EE.
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) break;
    }
    put_be32(z, (b << 16) | a);

    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", z);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace

HWND wait_for_own_window(const std::string& caption, int timeout_ms) {
    return shell_test::wait_for_top_level(
        [&](HWND window) { return is_own_dialog(window) && shell_test::window_text(window) == caption; }, timeout_ms);
}

// The window is looked at before the clock, so one that is already gone gives true even with a
// timeout of 0.
bool wait_until_gone(HWND window, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(10);
    }
    return true;
}

// Posted, not sent: a handler that opens a further box would hold a sent message, and with it the
// calling thread, until that box closes.
void click(HWND dialog, int button) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

namespace {

// GetFocus knows just the calling thread's focus, so the dialog's thread is asked instead. A focus
// outside this dialog counts as none.
HWND focus_in(HWND dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus &&
        (info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus)))
        return info.hwndFocus;
    return nullptr;
}

// The keys are posted so that they pass through the dialog's message loop, where Esc and Enter
// become button presses. In the last parameter the low bits are a repeat count of 1, `scan` fills
// bits 16 to 23, and the two top bits mark the release.
void press_key(HWND dialog, WPARAM key, LPARAM scan) {
    HWND target = focus_in(dialog);
    if (!target) target = dialog;
    PostMessageA(target, WM_KEYDOWN, key, 0x00000001 | scan);
    PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u) | scan);
}

}  // namespace

void press_escape(HWND dialog) { press_key(dialog, VK_ESCAPE, 0x00010000); }

void press_enter(HWND dialog) { press_key(dialog, VK_RETURN, 0x001C0000); }

int focused_control(HWND dialog) {
    HWND focus = focus_in(dialog);
    return focus && focus != dialog ? GetDlgCtrlID(focus) : 0;
}

void press_close_box(HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::string text_of(HWND window) { return shell_test::window_text(window); }

std::string control_text(HWND dialog, int control_id) { return text_of(GetDlgItem(dialog, control_id)); }

// The control writes straight into `text` through the pointer it is sent. Text beyond 1,023
// characters is cut, and column 0 is the item's own label.
std::string list_cell_text(HWND list, int row, int column) {
    wchar_t text[1024] = {};
    LVITEMW read{};
    read.iSubItem = column;
    read.pszText = text;
    read.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&read));
    return utf8_of(std::wstring_view(text));
}

// The buttons come in the order in which the system lists the children, and callers may compare
// that order. Hidden ones are left out.
std::vector<std::pair<int, std::string>> buttons_of(HWND dialog) {
    std::vector<std::pair<int, std::string>> buttons;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM context) -> BOOL {
            char class_name[32] = {};
            GetClassNameA(child, class_name, sizeof class_name);
            if (lstrcmpiA(class_name, "Button") == 0 && IsWindowVisible(child))
                reinterpret_cast<std::vector<std::pair<int, std::string>>*>(context)->emplace_back(GetDlgCtrlID(child),
                                                                                                   text_of(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&buttons));
    return buttons;
}

bool save_picture(HWND window, const std::string& name) {
    // A box that has only just come up may not have painted itself yet.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    const std::optional<shell_test::window_pixels> grabbed = shell_test::grab_window(window);
    if (!grabbed) return false;
    const std::string folder = test_env::tmp_dir() + "\\copy-dialogs";
    // The result is not looked at, since the call also fails when the folder is there from an
    // earlier picture. A folder that is really missing shows in the fopen below.
    CreateDirectoryA(folder.c_str(), nullptr);
    bool saved = false;
    if (FILE* out = std::fopen((folder + "\\" + name + ".png").c_str(), "wb")) {
        const std::vector<unsigned char> png = png_of(grabbed->width, grabbed->height, grabbed->rgb);
        // The picture is written as one element, so a count of 1 means that the whole of it went
        // out.
        saved = std::fwrite(png.data(), png.size(), 1, out) == 1;
        std::fclose(out);
    }
    return saved;
}

// The event is declared before the thread in the class and so exists when the thread starts to
// wait on it. On a timeout the process is terminated, not exited, because a normal exit could wait
// for the very threads that are stuck.
watchdog::watchdog(int seconds, std::string what)
    : disarmed_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), thread_([this, seconds, what = std::move(what)] {
          if (WaitForSingleObject(disarmed_, static_cast<DWORD>(seconds) * 1000) == WAIT_OBJECT_0) return;
          std::fprintf(stderr, "FAILED: %s still not done after %d seconds; ending the test program\n", what.c_str(),
                       seconds);
          std::fflush(stderr);
          TerminateProcess(GetCurrentProcess(), 3);
      }) {}

// The join comes before the CloseHandle, as the thread may still be waiting on the event.
watchdog::~watchdog() {
    SetEvent(disarmed_);
    thread_.join();
    CloseHandle(disarmed_);
}

// `thread_` is the last member, so the flag, the mutex and the list are ready before the loop uses
// them.
box_watcher::box_watcher(std::vector<std::string> expected_captions)
    : thread_([this, expected = std::move(expected_captions)] {
          // A box stays visible for some passes after its answer is posted; remembering its handle
          // keeps it from being recorded and answered twice.
          std::vector<HWND> known;
          while (!stop_) {
              for (HWND window : own_dialogs()) {
                  const std::string caption = text_of(window);
                  // A dialog between its creation and its WM_INITDIALOG has no caption yet.
                  if (caption.empty()) continue;
                  if (caption == "Copying ..." ||
                      std::find(expected.begin(), expected.end(), caption) != expected.end())
                      continue;
                  bool old = false;
                  for (HWND k : known) old = old || k == window;
                  if (old) continue;
                  known.push_back(window);
                  {
                      std::lock_guard lock(mutex_);
                      seen_.push_back(caption + ": " + shell_test::message_box_text(window));
                  }
                  // Nobody is there to answer it: give the answer that asks for nothing more.
                  for (int id : {IDNO, IDCANCEL, IDOK})
                      if (GetDlgItem(window, id)) {
                          click(window, id);
                          break;
                      }
              }
              Sleep(20);
          }
      }) {}

// The loop reads the flag at the start of a pass, so the join may wait for the current pass and
// its sleep.
box_watcher::~box_watcher() {
    stop_ = true;
    thread_.join();
}

// A copy made under the lock, as the watching thread may be adding to the list meanwhile.
std::vector<std::string> box_watcher::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

}  // namespace copy_ui_test
