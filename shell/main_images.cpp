// fennrook-image.exe: the same program with disk-image files as its drives 0, 1, 2, ...
#include <windows.h>

#include <string>
#include <vector>

#include "base/command_line.h"
#include "disk/image_device_api.h"
#include "shell/app_settings.h"
#include "shell/run_main_frame.h"

namespace {

// Process-wide: reads the registry before the entry point, writes it after.
app_settings settings;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    std::vector<std::string> paths = wide_command_line_arguments().value_or(std::vector<std::string>{});
    const program_mode mode = take_mode_flag(paths);
    if (mode == program_mode::classic) {
        image_device_api drives(std::move(paths), mode);
        return run_program(instance, show, settings, drives, mode);
    }
    // Modern mode opens the images that can be opened, names the others, and takes more later.
    image_device_api drives({}, mode);
    return run_image_program(instance, show, settings, drives, std::move(paths));
}
