// folder_box_lines: the lines of the folder box, "My Computer", every partition,
// and under the partition of the shown folder one line per directory down to it,
// without the window: a tree and a box are reached through the two seams below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "volume/item_kind.h"

// A navigation tree item as the lines keep it (an HTREEITEM in the window); 0 is none.
using tree_item_id = std::uintptr_t;

// What the lines need to know of the tree.
class folder_tree {
public:
    virtual bool is_root(tree_item_id item) const = 0;
    virtual tree_item_id parent_of(tree_item_id item) const = 0;
    // The item's text, at most 255 characters; nothing when it cannot be read.
    virtual std::optional<std::string> text_of(tree_item_id item) const = 0;

protected:
    ~folder_tree() = default;
};

// The box that mirrors the lines: every change is passed on at once.
class folder_box_control {
public:
    // A line inserted at `position`, carrying `position` as its item value.
    virtual void insert_line(std::size_t position, const std::string& text) = 0;
    virtual void delete_line(std::size_t position) = 0;
    // The box's selection; nothing for none.
    virtual void select_line(std::optional<std::size_t> position) = 0;

protected:
    ~folder_box_control() = default;
};

struct folder_box_entry {
    item_kind kind;  // unknown for the root, partition, or directory
    std::string text;
    tree_item_id item;
    int level;
    std::uint8_t current = 0;
};

struct folder_box_place {
    std::size_t position;
    int level;
};

class folder_box_lines {
public:
    void add_line(item_kind kind, const std::string& text, tree_item_id item, int level, folder_box_control& box);

    // Drops every directory line, puts in the way down to `item` and marks its line current.
    void sync(tree_item_id item, const folder_tree& tree, folder_box_control& box);

    // The line of `item`, inserted after its parent's line (and theirs first) when
    // missing. Nothing for an item that does not lead up to the root.
    std::optional<folder_box_place> ensure_entry(tree_item_id item, const folder_tree& tree, folder_box_control& box);

    // The line of `item` shows this text instead; nothing when it has no line.
    void rename(tree_item_id item, const std::string& text, folder_box_control& box);

    const std::vector<folder_box_entry>& entries() const noexcept { return entries_; }
    // The entry of a line; none outside the lines.
    const folder_box_entry* entry_at(std::ptrdiff_t line) const noexcept;

private:
    std::optional<std::size_t> find(tree_item_id item) const noexcept;

    std::vector<folder_box_entry> entries_;
};
