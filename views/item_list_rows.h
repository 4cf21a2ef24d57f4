// item_list_rows: the rows behind the item list, one per list item, and how a
// fill makes them from the partitions or from a directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "views/kind_names.h"
#include "volume/item_id.h"

class mounted_volume;
class partition;
class volume_list;

struct list_row {
    std::uint64_t size = 0;    // a file's size (past 4 GiB on modern volumes), or a partition's length in bytes
    std::uint64_t number = 0;  // the item's number (an inode number), or the partition's volume_list position
    item_id id;                // the item; the root folder's for a partition
    std::int64_t mtime = 0;    // Unix seconds (past 2038 on modern volumes); 0 for a partition
    std::uint32_t mode = 0;    // the inode's 16-bit mode; 0 for a partition
    item_kind kind = item_kind::unknown;
    std::string name;
    std::int32_t partition_index = 0;
    // A search's row: the item path of the folder that holds it ("LABEL/dir/");
    // empty for a row of the folder the list shows.
    std::string folder;
    // A drive that waits for a passphrase, which no partition index names.
    const partition* locked = nullptr;
};

// Row r is the row of the list item whose item value is r; the control keeps
// that value while sorting moves the item.
class list_rows {
public:
    void clear() noexcept { rows_.clear(); }
    void append(list_row row) { rows_.push_back(std::move(row)); }
    void reserve(std::size_t n) { rows_.reserve(n); }

    std::size_t size() const noexcept { return rows_.size(); }
    bool empty() const noexcept { return rows_.empty(); }
    const list_row& operator[](std::size_t r) const { return rows_[r]; }
    // The row an item value names, or null for a value that names none.
    const list_row* find(std::intptr_t value) const noexcept {
        if (value < 0 || static_cast<std::size_t>(value) >= rows_.size()) return nullptr;
        return &rows_[static_cast<std::size_t>(value)];
    }
    auto begin() const noexcept { return rows_.begin(); }
    auto end() const noexcept { return rows_.end(); }

private:
    std::vector<list_row> rows_;
};

// Empties rows, then one row per volume_list element, in order, then one per
// locked drive (its partition index names no volume).
void fill_partition_rows(list_rows& rows, const volume_list& volumes, const std::vector<const partition*>& locked = {});

// Empties rows, then appends one row per child of folder (item_id{}: the
// volume's root), in the volume's order, as the console tool lists them.
// False, with no rows, when it is not a folder. Throws ext2fs::ext2fs_error
// (or its family) for a folder or child that cannot be read; the rows appended
// before it stay.
bool fill_directory_rows(list_rows& rows, mounted_volume& volume, std::int32_t partition_index, item_id folder);
