// explorer_fixture: the real main frame with the real explorer views on disk images,
// an error report that records instead of asking, and the tree and folder box read back.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "kit/message_loop.h"
#include "kit/module.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"
#include "shell/modern_settings.h"
#include "tests/shell/shell_test_support.h"
#include "tests/views/tree_images.h"
#include "views/win32/explorer_views.h"

// Image drives, except that opening one drive fails with a chosen system code.
class failing_drive_api final : public device_api {
public:
    failing_drive_api(std::vector<std::string> images, std::uint32_t failing_drive, std::uint32_t code);

    win32::handle_t create_file(const std::string& path, std::uint32_t share_mode) override;
    bool device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                           std::uint32_t* returned) override;
    bool define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) override;
    bool set_file_pointer(win32::handle_t handle, std::int64_t position) override;
    bool read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) override;
    bool read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                      std::uint32_t* read) override;
    void close_handle(win32::handle_t handle) override;

private:
    image_device_api images_;
    std::string failing_path_;
    std::uint32_t code_;
};

enum class frame_visibility { hidden, shown };

class explorer_fixture : public ::testing::Test {
protected:
    explorer_fixture();
    ~explorer_fixture() override;

    // Opens the frame on these drives and runs the loop until the start scan is done.
    void open(std::unique_ptr<device_api> drives, frame_visibility visibility = frame_visibility::hidden,
              version_query os_version = GetVersionExA);
    void open_images(const std::vector<std::string>& images, frame_visibility visibility = frame_visibility::hidden);
    // Destroys the frame and the views, as the end of a run does.
    void close();
    void run_until_idle() { shell_test::run_until_idle(loop); }

    HWND tree() const { return frame->navigation_tree(); }
    HWND combo() const { return frame->folder_box(); }
    HTREEITEM root() const { return TreeView_GetRoot(tree()); }
    std::string text_of(HTREEITEM item) const;
    std::vector<std::string> child_texts(HTREEITEM parent) const;
    // The child with this text, failing the test when there is none.
    HTREEITEM child(HTREEITEM parent, const std::string& text) const;
    // The child count as the control keeps it now.
    int child_count(HTREEITEM item) const;
    // Expands the item and lets the control paint, as a click on its button does.
    void expand(HTREEITEM item);
    // Expands the children with these names from the root down; the last one, or null.
    HTREEITEM expand_path(const std::vector<std::string>& names);
    void select(HTREEITEM item);
    // The texts of the folder box's lines, checked against the combo box's count.
    std::vector<std::string> box_lines() const;
    int box_selection() const;
    int list_item_count() const;
    void save_picture(const std::string& name) const;

    // What the views read and show the volumes as; set before open.
    program_mode mode = program_mode::classic;
    kit::message_loop loop;
    kit::loop_registration registered{loop};
    shell_test::scratch_key key;
    std::unique_ptr<app_settings> settings;
    // Modern mode's remembered values, when a test keeps them; set before open.
    modern_settings* remembered = nullptr;
    std::unique_ptr<device_api> drives;
    std::vector<std::string> reports;
    // Modern mode's plain boxes, recorded the same way.
    std::vector<std::string> notices;
    // Modern mode: the image drives that open_images hands the views.
    image_device_api* image_drives = nullptr;
    std::unique_ptr<explorer_views> views;
    std::unique_ptr<main_frame> frame;

private:
    std::vector<std::string> pending_images_;
};
