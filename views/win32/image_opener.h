// image_opener: how modern fennrook-image.exe takes more images while it runs:
// "Open image..." put first in the File menu (the menu resource stays as it is)
// with Ctrl+O, and image files dropped on the window (WM_DROPFILES and OLE drags).
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/message_loop.h"
#include "views/win32/image_drop_target.h"

inline constexpr const char* open_image_menu_text = "&Open image...\tCtrl+O";
inline constexpr const char* open_image_title = "Open image";

class image_opener final : private kit::message_filter {
public:
    using open_call = std::function<void(const std::vector<std::string>& paths)>;

    // Inserts the menu item, lets the frame take dropped files and filters the
    // messages of this thread's loop; the frame and the menu outlive the opener.
    image_opener(HWND frame, HMENU main_menu, open_call open);
    ~image_opener();
    image_opener(const image_opener&) = delete;
    image_opener& operator=(const image_opener&) = delete;

    // The file dialog: the chosen files (UTF-8) are opened.
    void choose_files();

private:
    // The menu's command is posted, the key and a drop come through the loop:
    // all three are taken here before the frame's accelerators see them.
    bool pre_translate_message(MSG& message) override;
    void take_drop(HDROP drop);

    HWND frame_;
    open_call open_;
    kit::message_loop* loop_ = nullptr;
    image_drop_target drop_target_;
};
