// list_view_host: what the item list asks of the navigation tree and the folder box.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "views/item_list_rows.h"

class partition;

// The root item's text, in the tree, the folder box and the list's title strip.
inline constexpr const char* my_computer_text = "My Computer";

class list_view_host {
public:
    // The tree's "My Computer".
    virtual HTREEITEM root_item() const = 0;
    // "LABEL/dir/.../" of a tree item; empty for the root.
    virtual std::string item_path(HTREEITEM item) const = 0;
    // The folder box shows the way to `item` and marks it current.
    virtual void sync_folder_box(HTREEITEM item) = 0;
    // Opens a directory or partition row: selects the first direct child of
    // `container` whose text equals `text` byte for byte; nothing if there is none.
    virtual void open_child(HTREEITEM container, const std::string& text) = 0;
    // Opens the folder of an item path ("LABEL/dir/sub"), as a search's row does.
    virtual void open_path(const std::string& path) = 0;
    // Shows a message in the error box, owned by the frame.
    virtual void report_error(const std::string& text) = 0;
    // Modern mode: the folder was read part way (the reader's reason); the rows
    // read before are listed.
    virtual void report_damaged_folder(HTREEITEM folder, const std::string& reason) = 0;
    // Modern mode: a row that is not a directory or partition was opened (Enter or
    // a double-click); a link to a directory of the volume opens that directory.
    virtual void open_item(const list_row& row) = 0;
    // Modern mode: the drives that wait for a passphrase, listed after the volumes.
    virtual std::vector<const partition*> locked_partitions() const = 0;

protected:
    ~list_view_host() = default;
};
