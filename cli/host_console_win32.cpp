// The console tool's host seam on Windows: raw drives, the wide command line, a
// binary stdout, _isatty, the C runtime's input and a console control handler.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>

#include "cli/host_console.h"
#include "disk/win32_device_api.h"

std::unique_ptr<device_api> physical_drive_api()
{
    return std::make_unique<win32_device_api>();
}

namespace {

std::string utf8_of(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

std::wstring wide_of(const std::string& utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), size);
    out.pop_back();
    return out;
}

// Frees what CommandLineToArgvW allocated.
struct local_memory {
    explicit local_memory(void* p) : pointer(p) {}
    ~local_memory() { LocalFree(pointer); }
    local_memory(const local_memory&) = delete;
    local_memory& operator=(const local_memory&) = delete;
    void* pointer;
};

std::atomic<bool> interrupt_seen{false};

BOOL WINAPI on_control(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupt_seen.store(true);
    return TRUE;
}

}  // namespace

std::vector<std::string> command_line_arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return {argv + 1, argv + argc};
    local_memory release(wide);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(utf8_of(wide[i]));
    return args;
}

std::string host_path_of(const std::string& argument)
{
    const std::wstring wide = wide_of(argument);
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return argument;
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

void set_binary_stdout()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standard_input_is_terminal() { return _isatty(_fileno(stdin)) != 0; }

bool standard_error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

std::optional<std::string> read_input_line() {
    std::string line;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF) return line.empty() || interrupt_seen.load() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line += static_cast<char>(c);
    }
}

interrupt_catcher::interrupt_catcher() {
    interrupt_seen.store(false);
    SetConsoleCtrlHandler(on_control, TRUE);
}

interrupt_catcher::~interrupt_catcher() { SetConsoleCtrlHandler(on_control, FALSE); }

bool interrupt_catcher::interrupted() const noexcept { return interrupt_seen.load(); }
