// fennrook.exe: the program on the machine's physical drives.
#include <windows.h>

#include "disk/win32_device_api.h"
#include "shell/app_settings.h"
#include "shell/mode_setting.h"
#include "shell/run_main_frame.h"

namespace {
// Process-wide: reads the registry before the entry point, writes it after.
app_settings settings;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    win32_device_api drives;
    const program_mode mode = read_mode_setting(app_settings::default_key_path);
    return run_program(instance, show, settings, drives, mode);
}
