// fennrook-image.exe: the same program with disk-image files as its drives 0, 1, 2, ...
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "shell/app_settings.h"
#include "shell/run_main_frame.h"

namespace {

// Process-wide: reads the registry before the entry point, writes it after.
app_settings settings;

std::string utf8_of(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Every argument after the program's own name, in order.
std::vector<std::string> arguments()
{
    std::vector<std::string> paths;
    int count = 0;
    if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            paths.push_back(utf8_of(arguments[i]));
        LocalFree(arguments);
    }
    return paths;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    std::vector<std::string> paths = arguments();
    const program_mode mode = take_mode_flag(paths);
    image_device_api drives(std::move(paths), mode);
    return run_program(instance, show, settings, drives, mode);
}
