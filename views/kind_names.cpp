// kind_names: the tables, indexed by the kind's value.
#include "views/kind_names.h"

const char* const kind_names[item_kind_count] = {
    "regular file", "directory", "link",   "character device", "block device",
    "UNKNOWN",      "fifo",      "socket", "partition",        "physical disk",
};

const int type_rank[item_kind_count] = {1, 7, 2, 5, 6, 0, 3, 4, 8, 9};
