// The console tool's host seam on Windows: raw drives, the wide command line, a
// binary stdout, _isatty, the C runtime's input and a console control handler.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/command_line.h"
#include "base/wide_text.h"
#include "cli/host_console.h"
#include "disk/win32_device_api.h"

// Serves the console tool through Win32 and the C runtime, with text held as UTF-8 and widened
// where a system call needs it. console_of tells a real console from a file, pipe or NUL, and the
// output, width, terminal and passphrase functions decide by it. Ctrl+C arrives through
// on_control, which raises a flag that interrupt_catcher clears and reports and that
// read_input_line checks at the end of its input.
std::unique_ptr<device_api> physical_drive_api() { return std::make_unique<win32_device_api>(); }

namespace {

// The console behind a C stream, or none when it goes elsewhere.
HANDLE console_of(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    // GetConsoleMode succeeds only on console handles, which rules out NUL, files and pipes in one
    // test.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

// Atomic because the system runs control handlers on a thread of their own.
std::atomic<bool> interrupt_seen{false};

BOOL WINAPI on_control(DWORD event) {
    // FALSE passes other events, such as closing the window, on to the next handler. TRUE below
    // stops the default one, which would end the process.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupt_seen.store(true);
    return TRUE;
}

}  // namespace

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    if (auto wide = wide_command_line_arguments()) return std::move(*wide);
    return {argv + 1, argv + argc};
}

std::string host_path_of(const std::string& argument) {
    std::string ansi = bytes_of(wide_of(argument, CP_UTF8), CP_ACP);
    // An empty conversion falls back to the bytes as given.
    return ansi.empty() ? argument : ansi;
}

std::optional<std::string> image_file_problem(const std::string& path) {
    const std::wstring wide = wide_of(path, CP_UTF8);
    // The 64-bit call: images past 2 GiB would fail the plain one.
    struct _stat64 info {};
    if (_wstat64(wide.c_str(), &info) != 0) return std::strerror(errno);
    // Opening a directory here fails as "Permission denied", so testing first gives the true
    // reason.
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) return std::strerror(EISDIR);
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return std::strerror(errno);
    _close(fd);
    return std::nullopt;
}

void set_binary_stdout() {
    // Text already buffered goes out under the old mode before the switch.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool write_out(std::FILE* stream, std::string_view bytes) {
    const HANDLE console = console_of(stream);
    if (!console) return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // The C runtime would pass the bytes through the console's code page.
    // Bytes that are not UTF-8 show as the replacement character.
    std::fflush(stream);
    const std::wstring wide = wide_of(bytes, CP_UTF8);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        // Long text goes out in parts: 40000 units take calls of 16384, 16384 and 7232 when each
        // is written in full. A call that writes nothing counts as failure, or the loop would not
        // end.
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
        if (!WriteConsoleW(console, wide.data() + done, count, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

std::optional<std::size_t> terminal_width(std::FILE* stream) {
    const HANDLE console = console_of(stream);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!console || !GetConsoleScreenBufferInfo(console, &info)) return std::nullopt;
    // The window's edges are inclusive: Left 0 and Right 119 make 120 columns. This is the visible
    // part, not the whole buffer.
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width <= 0) return std::nullopt;
    return static_cast<std::size_t>(width);
}

bool standard_input_is_terminal() { return console_of(stdin) != nullptr; }

bool standard_error_is_terminal() { return console_of(stderr) != nullptr; }

std::optional<secure_bytes> read_secret_line(const std::string& prompt) {
    const HANDLE console = console_of(stdin);
    DWORD before = 0;
    if (!console || !GetConsoleMode(console, &before)) return std::nullopt;
    // Line input makes the read return at Enter, and processed input leaves Ctrl+C to the system
    // instead of putting it into the text. The old mode is put back right after the read, before
    // any return.
    SetConsoleMode(console, (before & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    write_out(stderr, prompt);
    constexpr DWORD room = 2048;
    // Room is counted in UTF-16 units: 2048 of them take 4096 bytes. Both the typed units and the
    // UTF-8 result stay in secure memory, with no ordinary string between.
    secure_bytes typed(room * sizeof(wchar_t));
    auto* units = reinterpret_cast<wchar_t*>(typed.data());
    DWORD got = 0;
    const bool read = ReadConsoleW(console, units, room, &got, nullptr) != 0;
    SetConsoleMode(console, before);
    write_out(stderr, "\n");
    // Enter alone still delivers its line end, so got is above 0 and the result is an empty
    // secret, not none.
    if (!read || got == 0) return std::nullopt;
    DWORD length = 0;
    while (length < got && units[length] != L'\r' && units[length] != L'\n') ++length;
    // The first call only measures: one unit "é" needs 2 bytes. Length 0 is kept away because
    // WideCharToMultiByte treats it as an error.
    const int bytes = length ? WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(length), nullptr, 0, nullptr, nullptr) : 0;
    secure_bytes line(static_cast<std::size_t>(bytes));
    if (bytes)
        WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(length), reinterpret_cast<char*>(line.data()), bytes,
                            nullptr, nullptr);
    return line;
}

std::optional<std::string> read_input_line() {
    std::string line;
    for (;;) {
        const int c = std::fgetc(stdin);
        // Ctrl+C can show up as an end of input, so a half-typed line is dropped when the flag is
        // up; otherwise a last line without a line end is returned.
        if (c == EOF) return line.empty() || interrupt_seen.load() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line += static_cast<char>(c);
    }
}

interrupt_catcher::interrupt_catcher() {
    // The flag is cleared before the handler is registered, so that an early Ctrl+C is kept.
    interrupt_seen.store(false);
    SetConsoleCtrlHandler(on_control, TRUE);
}

// FALSE takes the handler off the list again; the flag keeps its value until the next catcher
// clears it.
interrupt_catcher::~interrupt_catcher() { SetConsoleCtrlHandler(on_control, FALSE); }

bool interrupt_catcher::interrupted() const noexcept { return interrupt_seen.load(); }
