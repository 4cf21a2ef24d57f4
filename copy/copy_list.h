// copy_list: a copy's flat list of every item it lists, parents before their
// children, in a few dozen bytes an item: what the phases need of each (kind,
// volume, item, size, time), its parent in the list and its own name, kept in
// blocks that never move, so that a whole volume's list stays small and growing
// it never holds it twice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "volume/dir_entry.h"
#include "volume/item_id.h"
#include "volume/item_kind.h"

struct copy_item {
    std::uint64_t size = 0;  // full size, as phase 1 adds it up
    std::int64_t mtime = 0;  // full modification time
    item_id id;
    std::uint32_t parent = 0xFFFFFFFFu;  // position in the list; none for the selection itself
    std::uint32_t name_at = 0;           // where its name starts among the names
    std::int32_t partition_index = 0;
    std::uint16_t name_length = 0;
    item_kind kind = item_kind::unknown;
};

class copy_list {
public:
    static constexpr std::uint32_t no_parent = 0xFFFFFFFFu;

    std::size_t size() const noexcept { return count_; }
    copy_item& operator[](std::size_t i) noexcept { return block(i)[i % items_per_block]; }
    const copy_item& operator[](std::size_t i) const noexcept { return block(i)[i % items_per_block]; }

    // An item of the selection, under the name the views showed it.
    void add_selected(const dir_entry& entry);
    // An item found in the directory at parent; the name is its own (at most 255 bytes).
    void add_child(std::size_t parent, const copy_item& item, std::string_view name);

    // The item's own name: a child's as it stands on the volume, a selected item's as given.
    std::string_view component(std::size_t i) const noexcept;
    // The item's path below the target folder: its parents' names and its own,
    // joined by '\'.
    std::string path(std::size_t i) const;
    bool top_level(std::size_t i) const noexcept { return (*this)[i].parent == no_parent; }

private:
    static constexpr std::size_t items_per_block = 2048;
    static constexpr std::size_t name_block_bytes = 65536;

    copy_item* block(std::size_t i) const noexcept { return blocks_[i / items_per_block].get(); }
    copy_item& append();
    std::uint32_t store_name(std::string_view name);

    std::size_t count_ = 0;
    std::vector<std::unique_ptr<copy_item[]>> blocks_;
    // Children's names, packed, none across two blocks.
    std::vector<std::unique_ptr<char[]>> name_blocks_;
    std::size_t name_fill_ = name_block_bytes;
    // The selection's names, which may be long.
    std::vector<std::string> selected_names_;
};
