// list_window: the explorer fixture with what the item list tests read and do:
// the list's items, texts, images and columns, clicks on its header and rows.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/copy/win32/dialog_driver.h"
#include "tests/views/win32/explorer_fixture.h"

using copy_ui_test::list_cell_text;

class list_window : public explorer_fixture {
public:
    HWND list() const { return frame->item_list(); }
    const item_list_view& list_view() const { return *views->list(); }

    // The tree item of partition 0, its children read.
    HTREEITEM partition();
    // Lists a directory directly below the partition's root by selecting its tree item.
    HTREEITEM show_directory(const std::string& name);
    void show(HTREEITEM item) { select(item); }

    std::string item_text(int item, int column) const;
    std::vector<std::string> column_texts(int column) const;
    // The row of the item with this name in column 0; -1 for none.
    int row_named(const std::string& name) const;
    int item_image(int item) const;
    std::vector<std::string> column_titles() const;
    std::vector<int> column_formats() const;
    int column_width(int column) const;
    std::string title() const;

    // A left-button click in the middle of a column's header item.
    void click_header(int column);
    // A double-click in the middle of an item's label.
    void double_click_item(int item);
    void select_items(const std::vector<int>& items);
    void press_enter();
    // Drags the divider at the right edge of a header item by dx pixels with
    // the mouse, as a user does; the frame must be shown.
    void drag_divider(int column, int dx);
    void command(WORD id);
};
