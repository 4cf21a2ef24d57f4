// item_list_sort: row comparison and the sort state of the item list.
#include "views/item_list_sort.h"

#include "views/name_collation.h"

namespace {

// The larger value first.
template <typename T>
int larger_first(T a, T b) noexcept {
    // Compared rather than subtracted, since the difference of two unsigned 64-bit sizes would
    // wrap. For 10 and 20 the result is 1, so 20 comes first.
    return a > b ? -1 : a < b ? 1 : 0;
}

// The kind is used as an index unchecked, so it has to lie within type_rank.
int rank_of(item_kind kind) noexcept { return type_rank[static_cast<int>(kind)]; }

using name_order = int (*)(const std::string&, const std::string&);

// Rows alike in both name and rank give 0, and their order is then left to the sorting caller.
int by_name(const list_row& a, const list_row& b, name_order names) {
    const int order = names(a.name, b.name);
    return order != 0 ? order : larger_first(rank_of(a.kind), rank_of(b.kind));
}

// A key of its own, then the names.
template <typename T>
int by_value(T a, T b, const list_row& ra, const list_row& rb, name_order names) {
    const int order = larger_first(a, b);
    return order != 0 ? order : names(ra.name, rb.name);
}

int by_size(const list_row& a, const list_row& b, name_order n) { return by_value(a.size, b.size, a, b, n); }
int by_type(const list_row& a, const list_row& b, name_order n) {
    return by_value(rank_of(a.kind), rank_of(b.kind), a, b, n);
}
int by_mtime(const list_row& a, const list_row& b, name_order n) { return by_value(a.mtime, b.mtime, a, b, n); }
int by_mode(const list_row& a, const list_row& b, name_order n) { return by_value(a.mode, b.mode, a, b, n); }
// Folders from A to Z, each folder's rows by name.
int by_folder(const list_row& a, const list_row& b, name_order names) {
    const int order = names(a.folder, b.folder);
    return order != 0 ? order : by_name(a, b, names);
}

using row_order = int (*)(const list_row&, const list_row&, name_order);

// Indexed by column.
constexpr row_order file_orders[] = {by_name, by_size, by_type, by_mtime, by_mode};
// Type comes before Size here, the other way round than in file_orders, because each table follows
// its layout's columns.
constexpr row_order partition_orders[] = {by_name, by_type, by_size};
constexpr row_order found_orders[] = {by_name, by_folder, by_size, by_type, by_mtime, by_mode};

std::span<const row_order> orders_of(list_layout layout) noexcept {
    switch (layout) {
        case list_layout::files: return file_orders;
        case list_layout::found: return found_orders;
        default: return partition_orders;
    }
}

}  // namespace

int compare_rows(const list_row& a, const list_row& b, const sort_key& key) {
    const std::span<const row_order> orders = orders_of(key.layout);
    // A column kept from a wider layout may lie past this one's end; it leaves the rows unordered
    // instead of reading outside the table.
    if (key.column < 0 || static_cast<std::size_t>(key.column) >= orders.size()) return 0;
    if (key.folders_first) {
        const bool a_folder = a.kind == item_kind::directory;
        const bool b_folder = b.kind == item_kind::directory;
        // Decided before the column is looked at, and only between a directory and another row: +1
        // puts the directory first, -1 puts it last. Two rows on the same side go on to the
        // column's order.
        if (a_folder != b_folder) return (a_folder ? -1 : 1) * key.direction;
    }
    const name_order names = key.shown_names ? compare_shown_names : compare_names;
    return orders[static_cast<std::size_t>(key.column)](a, b, names) * key.direction;
}

void list_state::begin_showing(bool is_root) noexcept {
    // A refill on the same side, such as from one directory to another, keeps the user's column
    // and direction.
    if (is_root == last_shown_root) return;
    last_shown_root = is_root;
    sort_direction = 1;
    // A directory's columns go up to 4 but the partitions' only to 2, so a kept column might have
    // no order there.
    if (is_root) sort_column = 0;
}

// With column 1 sorted at +1, a click on 1 gives -1, and a click on 2 then gives +1.
void list_state::click_column(int column) noexcept { sort_by(column, column == sort_column ? -sort_direction : 1); }

int arrange_column(arrange_by by, list_layout layout) noexcept {
    if (layout == list_layout::found) {
        // Indexed by arrange_by in its declared order: name, type, size, date. Reordering that
        // enum means reordering these numbers.
        constexpr int found_columns[] = {0, 3, 2, 4};
        return found_columns[static_cast<int>(by)];
    }
    const bool files = layout == list_layout::files;
    switch (by) {
        case arrange_by::name: return 0;
        case arrange_by::type: return files ? 2 : 1;
        case arrange_by::size: return files ? 1 : 2;
        // Partitions have no date column; 3 lies past their orders, so compare_rows gives 0 for
        // every pair.
        case arrange_by::date: return 3;
    }
    return 0;
}
