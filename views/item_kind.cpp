// item_kind display tables.
#include "views/item_kind.h"

// Two tables indexed by item_kind, display names and ranks, whose entries must keep the order of
// the enumerators.
const char* const kind_names[item_kind_count] = {
    "regular file",     "directory", "link",   "character device", "block device",
    "UNKNOWN",          "fifo",      "socket", "partition",        "physical disk",
};

// Each rank from 0 to 9 occurs once: UNKNOWN has 0, a directory 7, a physical disk 9.
const int type_rank[item_kind_count] = {1, 7, 2, 5, 6, 0, 3, 4, 8, 9};
