// Item paths as text: "LABEL/dir/.../name", resolved to the item they name.
#pragma once
#include <stdexcept>
#include <string>

#include "volume/dir_entry.h"
#include "views/volume_list.h"

// A path that names no item: no partition of that label, no such name in a
// directory, or a name below something that is not a directory.
class item_path_error : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The item_path of a directory inside the item whose path is parent_path:
// every name is followed by "/", so a partition's own path is "LABEL/".
std::string child_item_path(const std::string& parent_path, const std::string& name);

// Resolves "LABEL", "LABEL/" or "LABEL/name/.../name" (a trailing "/" only on a
// directory). Labels are matched byte for byte, names as their volume's look-up
// matches them (on ext2 byte for byte but in casefold directories), so "." and
// ".." name nothing. The entry carries the names as stored. The entry is filled
// as the views fill one for a tree item or list row: a partition carries its
// root and the location "", any other item the item_path of its parent.
// Throws item_path_error, and lets the walk's ext2fs::ext2fs_error through.
dir_entry resolve_item_path(const volume_list& volumes, const std::string& path);
