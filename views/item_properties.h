// item_properties: the fields of an item's property page as texts, in the page's
// order; the window's pages and the console tool's stat show the same ones.
#pragma once
#include <string>

#include "views/view_policy.h"
#include "volume/dir_entry.h"

class partition;

struct file_properties {
    std::string name;
    std::string type;
    std::string location;
    std::string size;
    // The creation time in modern mode where the inode records one; else, as
    // the first release showed it, the inode change time.
    std::string created;
    std::string modified;
    std::string accessed;
    std::string attributes;
    std::string inode;
};

struct partition_properties {
    std::string name;
    std::string type;
    std::string location;
    std::string size;
};

// `policy` is that of the mode the entry's volume was read with: how far its
// sizes and times reach.
file_properties file_properties_of(const dir_entry& entry, const view_policy& policy);
partition_properties partition_properties_of(const dir_entry& entry, const partition& owner);
