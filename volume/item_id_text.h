// item_id_text: an item's id as the console tool and the property page show it.
#pragma once
#include <string>

#include "volume/item_id.h"

// The low half alone where the high half is 0 (an inode number); otherwise
// "high:low", a subvolume and its inode number together.
std::string item_id_text(item_id id);
