// received_files: the receiving end of a drag or a paste, as Explorer's is: the
// descriptors and contents a data object offers written into a folder, and a
// small window registered as a drop target that does so on a drop.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <string>

#include "kit/com_ptr.h"

// Makes the folders and writes the files the data object describes below
// `folder`, each with the size and modification time of its descriptor; folder
// times last. An empty text when all arrived, else what went wrong.
std::string write_offered_files(IDataObject* data, const std::wstring& folder);

// A window of its own at a place on the screen, registered with RegisterDragDrop.
class test_drop_target {
public:
    test_drop_target(const std::wstring& folder, RECT place);
    ~test_drop_target();
    test_drop_target(const test_drop_target&) = delete;
    test_drop_target& operator=(const test_drop_target&) = delete;

    HWND window() const noexcept { return window_; }
    bool registered() const noexcept { return registered_; }
    // Counts, set on the UI thread and read by a test's script thread.
    int enters() const noexcept { return enters_; }
    int drops() const noexcept { return drops_; }
    // What write_offered_files said of the drop (UI thread; read after the drop).
    const std::string& drop_error() const noexcept { return drop_error_; }

private:
    class target;
    friend class target;
    void show_state(const wchar_t* text);

    std::wstring folder_;
    HWND window_ = nullptr;
    kit::com_ptr<IDropTarget> target_;
    bool registered_ = false;
    std::atomic<int> enters_{0};
    std::atomic<int> drops_{0};
    std::string drop_error_;
};
