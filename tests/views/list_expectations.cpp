// What the item list must show of the list fixture's directories.
#include "tests/views/list_expectations.h"

#include <algorithm>

// Holds the expected contents and sort orders of the list fixture as plain tables, which tests
// compare with what the item list shows. Each order is written for direction +1 only, and
// reversed() derives the opposite one. The tables must change together with the images, since the
// names, sizes, times and modes behind them come from there.
const std::map<std::string, shown_entry> kinds_shown = {
    {"dir", {item_kind::directory, "1 KB", "directory", "drwxr-xr-x"}},
    {"fifo", {item_kind::fifo, "0", "fifo", "frw-r--r--"}},
    {"file", {item_kind::regular_file, "2 KB", "regular file", "-rw-r--r--"}},
    {"caf\xc3\xa9", {item_kind::regular_file, "10", "regular file", "-rw-r--r--"}},
    {"link", {item_kind::link, "4", "link", "lrwxrwxrwx"}},
    {"setuid", {item_kind::regular_file, "1 KB", "regular file", "-rwsr-xr-x"}},
    {"socket", {item_kind::socket, "0", "socket", "srwxr-xr-x"}},
    {"sticky", {item_kind::directory, "1 KB", "directory", "drwxrwxrwt"}},
    {"unknown", {item_kind::unknown, "0", "UNKNOWN", "-rw-r--r--"}},
    {"chardev", {item_kind::character_device, "0", "character device", "crw--w----"}},
    {"blockdev", {item_kind::block_device, "0", "block device", "brw-rw----"}},
};

void PrintTo(const order_case& c, std::ostream* os) { *os << c.description; }

// Equal keys fall back to the name, so charlie and delta, both 1024 bytes, stand in that order by
// size. Attributes compare the whole mode, file type bits included: bravo with 0100600 comes
// before charlie with 040755 although its permissions are lower.
const std::vector<order_case> directory_orders = {
    {"name_from_a_to_z", 0, {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"}},
    {"size_largest_first_equal_sizes_by_name", 1, {"golf", "charlie", "delta", "alpha", "bravo", "foxtrot", "echo"}},
    {"type_directories_first_equal_ranks_by_name",
     2,
     {"charlie", "echo", "foxtrot", "alpha", "bravo", "delta", "golf"}},
    {"modified_newest_first_equal_times_by_name", 3, {"golf", "bravo", "charlie", "delta", "alpha", "echo", "foxtrot"}},
    {"attributes_largest_mode_first_equal_modes_by_name",
     4,
     {"foxtrot", "golf", "alpha", "delta", "bravo", "charlie", "echo"}},
};

// Column numbers differ from those of a directory: size is 2 here and 1 there.
const std::vector<order_case> partition_orders = {
    {"name", 0, {"Harddisk0_Partition2", "Harddisk0_Partition3"}},
    {"type_orders_by_name", 1, {"Harddisk0_Partition2", "Harddisk0_Partition3"}},
    {"size_largest_first", 2, {"Harddisk0_Partition3", "Harddisk0_Partition2"}},
};

// Works on its own copy, so the shared tables stay as they are. Ties turn round as well: charlie,
// delta becomes delta, charlie.
std::vector<std::string> reversed(std::vector<std::string> names) {
    std::reverse(names.begin(), names.end());
    return names;
}
