// run_main_frame: the order of start-up and end around the one message loop.
#include "shell/run_main_frame.h"

#include <commctrl.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "base/win32_error.h"
#include "disk/image_device_api.h"
#include "kit/message_loop.h"
#include "kit/notice_box.h"
#include "kit/module.h"
#include "kit/ole_apartment.h"
#include "shell/app_settings.h"
#include "shell/error_box.h"
#include "shell/main_frame.h"
#include "shell/modern_settings.h"
#include "views/win32/explorer_views.h"
#include "views/win32/frame_views.h"
#include "views/win32/run_folder.h"

int run_main_frame(int show, app_settings& settings, frame_views& views, modern_settings* modern) {
    kit::message_loop loop;
    // Declared before the registration so that it goes after it: the loop leaves the
    // registry first, then the frame object is destroyed.
    std::unique_ptr<main_frame> frame;
    kit::loop_registration registered(loop);

    frame = std::make_unique<main_frame>(settings, views);
    if (modern) frame->remember_in(*modern);
    if (!frame->create()) return 0;
    if (modern)
        restore_placement(frame->handle(), *modern, show);
    else
        ShowWindow(frame->handle(), show);
    RedrawWindow(frame->handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return loop.run();
}

namespace {

int run_views(HINSTANCE instance, int show, app_settings& settings, device_api& drives, program_mode mode,
              image_device_api* images, std::vector<std::string> image_paths) {
    InitCommonControls();
    kit::app_module().init(instance);
    const bool modern = mode == program_mode::modern;
    // Drags, the clipboard and the shell's dialogs of modern mode; before the views, which hold their objects.
    std::optional<kit::ole_apartment> ole;
    if (modern) {
        ole.emplace();
        delete_leftover_run_folders();
        settings.use_modern_ranges();
    }
    // Modern mode: Enter at the terminate question answers No.
    explorer_views views(drives, mode,
                         [modern](HWND owner, const std::string& text, const std::function<void()>& before_end) {
                             error_box(owner, text, before_end, modern);
                         });
    if (modern) views.set_notice(kit::notice_box);
    if (images) views.set_image_files(*images, std::move(image_paths));
    int result = -1;
    // Written when the run ends, before the classic values are at the process's end.
    std::optional<modern_settings> remembered;
    if (modern) remembered.emplace(settings.key_path());
    try {
        result = run_main_frame(show, settings, views, remembered ? &*remembered : nullptr);
    } catch (const win32::win32_error&) {
        result = -1;
    } catch (const std::exception&) {
        // Each piece catches its own errors; one that got this far must not crash.
        result = -1;
    }
    kit::app_module().term();
    return result;
}

}  // namespace

int run_program(HINSTANCE instance, int show, app_settings& settings, device_api& drives, program_mode mode) {
    return run_views(instance, show, settings, drives, mode, nullptr, {});
}

int run_image_program(HINSTANCE instance, int show, app_settings& settings, image_device_api& images,
                      std::vector<std::string> paths) {
    return run_views(instance, show, settings, images, program_mode::modern, &images, std::move(paths));
}
