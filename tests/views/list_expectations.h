// What the item list must show of the list fixture's directories, written out
// by hand: shared by the model tests and the tests of the window.
#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "views/kind_names.h"

// One entry of /kinds as the list shows it, beside what debugfs gives.
struct shown_entry {
    item_kind kind;
    const char* size;
    const char* type;
    const char* attributes;
};

// By name.
extern const std::map<std::string, shown_entry> kinds_shown;

// /sort of list.img (see make_list_images.sh):
//   name     kind  size   mtime  mode
//   alpha    file  300    +100   0100644
//   bravo    file  300    +300   0100600
//   charlie  dir   1024   +200   040755
//   delta    file  1024   +200   0100644
//   echo     fifo  0      +50    010644
//   foxtrot  link  5      +10    0120777
//   golf     file  70000  +400   0100755
struct order_case {
    const char* description;
    int column;
    std::vector<std::string> names;  // with direction +1; -1 gives them reversed
};

void PrintTo(const order_case& c, std::ostream* os);

extern const std::vector<order_case> directory_orders;

// parts.img: Harddisk0_Partition2 of 2 MiB, then Harddisk0_Partition3 of 4 MiB.
extern const std::vector<order_case> partition_orders;

std::vector<std::string> reversed(std::vector<std::string> names);
