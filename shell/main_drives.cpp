// fennrook.exe: the program on the machine's physical drives.
#include <windows.h>

#include "base/command_line.h"
#include "disk/win32_device_api.h"
#include "shell/app_settings.h"
#include "shell/mode_setting.h"
#include "shell/run_main_frame.h"

namespace {
// Process-wide: reads the registry before the entry point, writes it after.
app_settings settings;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    win32_device_api drives;
    const program_mode mode = drives_program_mode(wide_command_line_arguments().value_or(std::vector<std::string>{}),
                                                  app_settings::default_key_path);
    return run_program(instance, show, settings, drives, mode);
}
