// look_up_item: an ITEM argument resolved to its entry, or the failure reported.
#pragma once
#include <optional>
#include <string>

#include "cli/cli_session.h"
#include "ext2/dir_entry.h"

class ext2_volume;

// Reports a path that names nothing, or a directory that cannot be read on the
// way, as the views word it; then there is no entry.
std::optional<dir_entry> look_up_item(cli_session& session, const std::string& path);

// The volume the entry lies on.
ext2_volume& volume_of(cli_session& session, const dir_entry& entry);

// The entry's own item path: its location and its name ("L/usr/bin").
std::string path_of(const dir_entry& entry);
