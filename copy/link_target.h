// link_target: where a symbolic link of a volume points, for the copy's report.
#pragma once
#include <string>

#include "volume/dir_entry.h"
#include "volume/mounted_volume.h"

// The link's text as its volume gives it, at most 4096 bytes. A link that
// cannot be read gives a text that says so.
std::string link_target(mounted_volume& volume, item_id link);
std::string link_target(mounted_volume& volume, const dir_entry& link);
