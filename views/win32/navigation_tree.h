// navigation_tree: the tree control's items as the views make and read them: the
// root, partition and directory items with their images and values, their paths,
// and the volume an item lies on.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "volume/item_id.h"
#include "views/view_policy.h"
#include "views/folder_box_lines.h"

// The tree image list's pictures, and so the item types.
enum class tree_image : int {
    directory = 0,
    open_directory = 1,
    partition = 2,
    selected_partition = 3,
    computer = 4,
    lit_computer = 5,
};

class navigation_tree final : public folder_tree {
public:
    // In modern mode the names go in as UTF-16 (display_text.h) and come out as the
    // bytes they were.
    navigation_tree(HWND tree, const view_policy& policy) noexcept : tree_(tree), policy_(policy) {}

    HWND handle() const noexcept { return tree_; }

    // Each new item has its child count not yet known, so the control asks for it.
    HTREEITEM insert_root();
    // `shown`, when given, is what the item reads as (modern mode's volume name);
    // the label stays its text in paths.
    HTREEITEM insert_partition(HTREEITEM root, const std::string& label, std::size_t volume_index,
                               const std::string& shown = {});
    // The locked drive's item reads as its volume now does.
    void show_partition_as(HTREEITEM item, const std::string& label, const std::string& shown);
    // A locked drive: the partition's pictures ghosted, and a value that names no
    // volume, so nothing reads it until it is unlocked.
    HTREEITEM insert_locked_partition(HTREEITEM root, const std::string& label);
    // The locked drive item made the partition item of this volume, its children still to be read.
    void unlock_partition_item(HTREEITEM item, std::size_t volume_index);
    // The item's text, as insert gives it.
    void rename(HTREEITEM item, const std::string& label);
    // After `previous`, a child of the same parent; at the end for none.
    HTREEITEM insert_directory(HTREEITEM parent, const std::string& name, item_id folder,
                               HTREEITEM previous = nullptr);

    HTREEITEM root() const noexcept { return root_; }
    // The item's normal image; nothing when the item cannot be read.
    std::optional<int> image_of(HTREEITEM item) const;
    LPARAM value_of(HTREEITEM item) const;
    // The folder a directory item was inserted for, with both halves of its id.
    item_id folder_id_of(HTREEITEM item) const;
    HTREEITEM parent(HTREEITEM item) const noexcept;
    // The item's text through a 256-character buffer, in the bytes it was inserted
    // with; nothing when it cannot be read.
    std::optional<std::string> text(HTREEITEM item) const;

    // Fixes the child count, so that the control never asks again.
    void set_child_count(HTREEITEM item, int count);
    void expand(HTREEITEM item);
    void select(HTREEITEM item);
    // The first direct child of `parent` with exactly this text; null for none.
    HTREEITEM child_with_text(HTREEITEM parent, const std::string& text) const;

    // From the item up, the first partition item gives its volume index; the root
    // or no item first gives nothing.
    std::optional<std::size_t> find_volume_index(HTREEITEM item) const;
    // "" for the root and for no item; "LABEL/dir/.../" otherwise. Empty altogether
    // when a text on the way cannot be read or an item is not of the three types.
    std::string item_path(HTREEITEM item) const;

    // folder_tree, for the folder box's lines.
    bool is_root(tree_item_id item) const override;
    tree_item_id parent_of(tree_item_id item) const override;
    std::optional<std::string> text_of(tree_item_id item) const override;

private:
    HTREEITEM insert(HTREEITEM parent, const std::string& text, tree_image image, tree_image selected, LPARAM value,
                     HTREEITEM after = TVI_LAST);
    void set_wide_text(HTREEITEM item, std::wstring text);

    HWND tree_;
    view_policy policy_;
    HTREEITEM root_ = nullptr;
    // Modern mode: the names that are not UTF-8, which the control holds only as the
    // code page reads them (U+FFFD where the code page is UTF-8); paths and the
    // opening of a list row need their bytes.
    std::map<HTREEITEM, std::string> byte_names_;
    // The ids whose high half the item's value cannot carry (a Btrfs
    // subvolume's folders); the value holds the low half.
    std::map<HTREEITEM, item_id> wide_ids_;
};

inline tree_item_id id_of(HTREEITEM item) noexcept { return reinterpret_cast<tree_item_id>(item); }
inline HTREEITEM item_of(tree_item_id id) noexcept { return reinterpret_cast<HTREEITEM>(id); }
