// image_drop_target: the frame as an OLE drop target for files (CF_HDROP), as
// Explorer drags them today; the names go to the same call as WM_DROPFILES'.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/com_ptr.h"

// Every path an HDROP names, as UTF-8.
std::vector<std::string> paths_of_drop(HDROP drop);

class image_drop_target {
public:
    using take_call = std::function<void(const std::vector<std::string>& paths)>;

    // Registers the window with RegisterDragDrop when this thread has OLE; the
    // paths of a drop are handed to `take` after the drag has ended.
    image_drop_target(HWND window, take_call take);
    ~image_drop_target();
    image_drop_target(const image_drop_target&) = delete;
    image_drop_target& operator=(const image_drop_target&) = delete;

    bool registered() const noexcept { return registered_; }

private:
    class target;
    // A timer of the window's, whichever loop serves it, runs this once the drag is over.
    static void CALLBACK take_dropped(HWND window, UINT, UINT_PTR self, DWORD);
    HWND window_;
    take_call take_;
    kit::com_ptr<IDropTarget> target_;
    bool registered_ = false;
    std::vector<std::string> dropped_;
};
