// typed_path: a path typed into the folder box, "LABEL/dir/sub" or with '\',
// read down a volume as its lookups match names (a casefold folder without
// regard to case), into the names as stored.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "volume/item_id.h"

class mounted_volume;

// The names of a typed path, split at '/' and '\', empty ones (a separator
// doubled or at the end) left out.
std::vector<std::string> typed_path_names(std::string_view text);

struct typed_folder {
    // The folders as stored, from the one below the start down.
    std::vector<std::string> names;
    // Empty when every name was found as a folder; else the first that was not.
    std::string missing;
    // That name is there but is not a folder.
    bool not_a_folder = false;
};

// Follows `names` down from `folder`. Throws as the volume's lookups throw.
typed_folder find_typed_folder(mounted_volume& volume, item_id folder, const std::vector<std::string>& names);
