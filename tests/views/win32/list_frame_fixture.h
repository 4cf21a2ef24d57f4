// list_frame_fixture: the real main frame with the real item list, whose tree
// holds only the root, the partitions and the directories a test adds, so
// that the list is tested on its own before the navigation tree is there.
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
#include "tests/shell/shell_test_support.h"
#include "views/disk_list.h"
#include "views/volume_list.h"
#include "views/win32/frame_views.h"
#include "views/win32/item_list_view.h"
#include "views/win32/list_view_host.h"

// The frame's views: the item list, and a tree that shows what it is given.
class list_host_views final : public frame_views, public list_view_host {
public:
    explicit list_host_views(device_api& drives) : drives_(drives) {}

    void attach(const frame_context& frame) override;
    // Scans the drives, inserts the root and one item per partition, lists the partitions.
    void start_scan() override;
    bool notify(NMHDR& header, LRESULT& result) override;
    void draw_folder_box_item(const DRAWITEMSTRUCT&) override {}
    void command(const kit::command& c) override { list_->command(c); }
    void pane_focused(HWND) override {}
    void delete_disks() override { disks_.clear(); }

    HTREEITEM root_item() const override { return root_; }
    std::string item_path(HTREEITEM item) const override;
    void sync_folder_box(HTREEITEM item) override { synced.push_back(item); }
    void open_child(HTREEITEM container, const std::string& text) override;
    void report_error(const std::string& text) override { errors.push_back(text); }

    // A directory item under parent, as the tree would make it.
    HTREEITEM add_directory(HTREEITEM parent, const std::string& name, std::uint32_t inode);
    HTREEITEM partition_item(std::size_t k) const { return partitions_.at(k); }
    HTREEITEM selected() const;
    item_list_view& list() { return *list_; }
    const volume_list& volumes() const { return volumes_; }

    std::vector<HTREEITEM> synced;
    std::vector<std::string> errors;

private:
    HTREEITEM insert(HTREEITEM parent, const std::string& text, int image, LPARAM value);
    std::optional<std::size_t> volume_index_of(HTREEITEM item) const;

    device_api& drives_;
    disk_list disks_;
    volume_list volumes_;
    std::optional<frame_context> frame_;
    std::optional<item_list_view> list_;
    HTREEITEM root_ = nullptr;
    std::vector<HTREEITEM> partitions_;
};

// Only tests that look at pixels show the frame: under Wine without a window
// manager, a shown window costs seconds when it goes.
enum class frame_display { hidden, shown };

class list_frame : public testing::Test {
protected:
    list_frame();
    ~list_frame() override;

    // The frame in the Details view (unless the test set view_type first) on
    // the given images, after the start message.
    void open_frame(std::vector<std::string> images, frame_display display = frame_display::hidden);
    void close_frame();
    void run_until_idle() { shell_test::run_until_idle(loop); }

    // Lists a directory of partition 0 by selecting its tree item, made under
    // the partition item (the fixture's directories lie directly below the root).
    HTREEITEM show_directory(const std::string& name, std::uint32_t inode);

    HWND list() const { return frame->item_list(); }
    int item_count() const;
    std::string item_text(int item, int column) const;
    std::vector<std::string> column_texts(int column) const;
    int item_image(int item) const;
    std::vector<std::string> column_titles() const;
    // A click of the left button in the middle of a column's header item.
    void click_header(int column);
    // A double-click in the middle of an item's first cell.
    void double_click_item(int item);
    void select_items(const std::vector<int>& items);
    void press_enter();
    LRESULT command(WORD id) const;

    kit::message_loop loop;
    kit::loop_registration registered{loop};
    shell_test::scratch_key key;
    std::unique_ptr<image_device_api> drives;
    std::unique_ptr<list_host_views> views;
    std::unique_ptr<app_settings> settings;
    std::unique_ptr<main_frame> frame;
};
