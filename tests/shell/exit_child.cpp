// shell_exit_child: the real program run (process-wide settings, entry, frame, loop) under
// a settings key and a scenario from its command line, for the tests of the exit codes.
//   shell_exit_child SCENARIO KEY [IMAGE...]
// The images are its drives; with one ext2 volume among them the start scan shows no box.
// run         runs until closed
// error-yes   once the loop runs: switches to Details, then shows the error box
// error-no    the same; after the box it writes the answer into the window title
// error-enter the same with modern mode's box, No its default button
// no-window   a class of the frame's name that refuses to make windows is registered first
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/command_line.h"
#include "disk/image_device_api.h"
#include "resources/resource_ids.h"
#include "shell/app_settings.h"
#include "shell/error_box.h"
#include "shell/main_frame.h"
#include "shell/run_main_frame.h"

namespace {

// The argument after the program's name at `index` (1 is the first), or empty.
std::string argument(int index) {
    const auto arguments = wide_command_line_arguments();
    if (!arguments || index < 1 || static_cast<std::size_t>(index) > arguments->size()) return {};
    return (*arguments)[static_cast<std::size_t>(index) - 1];
}

// Process-wide, like the real front ends': read before WinMain, written after it.
app_settings settings(argument(2));

// The frame of this thread; other processes on the display may have frames of their own.
HWND frame_of_this_thread() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) -> BOOL {
            char class_name[64] = {};
            GetClassNameA(window, class_name, sizeof class_name);
            if (lstrcmpA(class_name, main_frame::class_name) != 0) return TRUE;
            *reinterpret_cast<HWND*>(context) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool no_by_default = false;

void CALLBACK show_error_once(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND frame = frame_of_this_thread();
    if (!frame) return;
    SendMessageA(frame, WM_COMMAND, ID_VIEW_DETAILS, 0);
    const int answer = error_box(frame, "child error", {}, no_by_default);
    SetWindowTextA(frame, ("answer " + std::to_string(answer)).c_str());
}

LRESULT CALLBACK refuse_creation(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    return id == WM_NCCREATE ? FALSE : DefWindowProcA(window, id, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    const std::string scenario = argument(1);
    no_by_default = scenario == "error-enter";
    if (scenario == "error-yes" || scenario == "error-no" || no_by_default) SetTimer(nullptr, 0, 50, show_error_once);
    if (scenario == "no-window") {
        WNDCLASSEXA impostor{};
        impostor.cbSize = sizeof impostor;
        impostor.lpfnWndProc = refuse_creation;
        impostor.hInstance = instance;
        impostor.lpszClassName = main_frame::class_name;
        RegisterClassExA(&impostor);
    }
    std::vector<std::string> images;
    for (int i = 3; !argument(i).empty(); ++i) images.push_back(argument(i));
    image_device_api drives(std::move(images));
    return run_program(instance, show, settings, drives, program_mode::classic);
}
