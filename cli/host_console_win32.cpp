// The console tool's host seam on Windows: raw drives and a binary stdout.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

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
