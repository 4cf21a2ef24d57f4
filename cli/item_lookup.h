// look_up_item: an ITEM argument resolved to its entry, or the failure reported.
#pragma once
#include <optional>
#include <string>

#include "cli/cli_session.h"
#include "volume/dir_entry.h"

class mounted_volume;

// The ITEM argument's escapes undone, then resolved. Reports a path that names
// nothing, or a directory that cannot be read on the way, as the views word it
// (the path in the form ls shows names); then there is no entry.
std::optional<dir_entry> look_up_item(cli_session& session, const std::string& argument);

// The volume the entry lies on.
mounted_volume& volume_of(cli_session& session, const dir_entry& entry);

// The entry's own item path, its location and its name ("L/usr/bin"), in the
// form an ITEM argument takes, for messages.
std::string path_of(const dir_entry& entry);
