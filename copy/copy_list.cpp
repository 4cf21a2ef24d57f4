// copy_list: items in fixed blocks, names packed in blocks of their own.
#include "copy/copy_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>


// Items and children's names go into fixed-size blocks, and a full block is followed by a new one,
// so growth never moves what is stored. append hands out the next slot, store_name packs a name
// and returns its 32-bit offset, and add_selected and add_child fill the slot. An item's parent
// tells what its name_at means: with no_parent an index into selected_names_, otherwise an offset
// into the name blocks. component makes that choice, and path follows the parents up to a selected
// item.
copy_item& copy_list::append() {
    if (count_ >= no_parent) throw std::length_error("The copy lists more items than it can hold");
    if (count_ % items_per_block == 0) blocks_.push_back(std::make_unique<copy_item[]>(items_per_block));
    return (*this)[count_++];
}

std::uint32_t copy_list::store_name(std::string_view name) {
    // A damaged record may hold an empty name, which takes no room at all.
    if (name.empty()) return 0;
    // name_fill_ starts at name_block_bytes, so this test opens the first block too. With 65530
    // bytes used, a 10-byte name goes whole into a new block and 6 bytes stay unused.
    if (name_fill_ + name.size() > name_block_bytes) {
        // Offsets are 32-bit: past that many names the copy does not go.
        if (name_blocks_.size() >= (std::uint64_t{1} << 32) / name_block_bytes)
            throw std::length_error("The copy lists more names than it can hold");
        name_blocks_.push_back(std::make_unique_for_overwrite<char[]>(name_block_bytes));
        name_fill_ = 0;
    }
    // Byte 100 of the third block gives 2 * 65536 + 100 = 131172; component divides by the block
    // size to get both back.
    const auto at = static_cast<std::uint32_t>((name_blocks_.size() - 1) * name_block_bytes + name_fill_);
    std::memcpy(name_blocks_.back().get() + name_fill_, name.data(), name.size());
    name_fill_ += name.size();
    return at;
}

void copy_list::add_selected(const dir_entry& entry) {
    selected_names_.push_back(entry.name);
    copy_item& item = append();
    item.size = entry.item.size;
    item.mtime = entry.item.mtime.seconds;
    item.id = entry.item.id;
    item.parent = no_parent;
    item.name_at = static_cast<std::uint32_t>(selected_names_.size() - 1);
    item.partition_index = entry.partition_index;
    item.kind = entry.kind;
}

void copy_list::add_child(std::size_t parent, const copy_item& child, std::string_view name) {
    // A record's name length is one byte; longer would not fit the blocks.
    if (name.size() > 255) throw std::length_error("A name of the copy is longer than 255 bytes");
    // Stored before append, so that a name that can't be stored leaves no unfinished item in the
    // list.
    const std::uint32_t name_at = store_name(name);
    copy_item& item = append();
    // This overwrites parent and name fields as well, so they are set after it.
    item = child;
    item.parent = static_cast<std::uint32_t>(parent);
    item.name_at = name_at;
    item.name_length = static_cast<std::uint16_t>(name.size());
}

std::string_view copy_list::component(std::size_t i) const noexcept {
    const copy_item& item = (*this)[i];
    if (item.parent == no_parent) return selected_names_[item.name_at];
    if (item.name_length == 0) return {};
    return {name_blocks_[item.name_at / name_block_bytes].get() + item.name_at % name_block_bytes, item.name_length};
}

std::string copy_list::path(std::size_t i) const {
    std::vector<std::string_view> parts;
    std::size_t length = 0;
    for (std::uint32_t at = static_cast<std::uint32_t>(i);; at = (*this)[at].parent) {
        parts.push_back(component(at));
        length += parts.back().size() + 1;
        if ((*this)[at].parent == no_parent) break;
    }
    std::string joined;
    joined.reserve(length);
    // The parts were gathered from the item upwards, so c, b, a is joined backwards to a\b\c.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part != parts.rbegin()) joined += '\\';
        joined += *part;
    }
    return joined;
}
