// image_path_question: before modern mode opens an image, each file it names
// outside its own folder (a parent, backing file or extent) is named to the
// user, who may allow it for this run; otherwise the image is refused for it.
#pragma once
#include <windows.h>

#include <string>

class image_device_api;

inline constexpr const char* image_path_question_caption = "Fennrook";

// Asks Yes/No (No by default) for each such file, exactly as it would be
// opened; a Yes allows that path in images for the rest of the run.
void ask_for_paths_outside(HWND owner, const std::string& image, image_device_api& images);
