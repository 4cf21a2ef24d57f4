// run_main_frame and the program's entry: start-up, the loop and the exit codes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "base/program_mode.h"

class app_settings;
class device_api;
class image_device_api;
class frame_views;
class modern_settings;

// Creates, shows and runs the main frame; the loop's quit code, or 0 when the window
// could not be made.
// With `modern`, the frame takes its place from there and keeps its own values there.
int run_main_frame(int show, app_settings& settings, frame_views& views, modern_settings* modern = nullptr);

// What both front ends run after the process-wide objects exist: 1 after a normal
// close, 0 when the window could not be made, -1 when an error escaped the run.
// The views scan `drives`; the mode decides what they read and how copies name their targets.
int run_program(HINSTANCE instance, int show, app_settings& settings, device_api& drives, program_mode mode);

// fennrook-image.exe in modern mode: `images` starts empty; the views open
// `paths` into it at start, name those that cannot be opened, and take more
// while they run.
int run_image_program(HINSTANCE instance, int show, app_settings& settings, image_device_api& images,
                      std::vector<std::string> paths);
