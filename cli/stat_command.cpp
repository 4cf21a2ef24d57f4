// stat: the fields of an item's property page, one "Label: value" line each.
// The page shows the name in a field without a label; here it comes first, as
// "Name: " followed by the name's bytes.
#include <string>

#include "cli/escapes.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "volume/mounted_volume.h"
#include "views/item_properties.h"

namespace {

// Every value on its own line: a folder's name holding a line break cannot forge another field.
void add_line(std::string& out, const char* label, const std::string& value) {
    out += label;
    out += ' ';
    out += terminal_line(value);
    out += '\n';
}

// The partition page: name, type, device path, size in MB.
std::string partition_page(const partition_properties& fields) {
    std::string out;
    add_line(out, "Name:", listed_name(fields.name));
    add_line(out, "Type:", fields.type);
    add_line(out, "Location:", fields.location);
    add_line(out, "Size:", fields.size);
    return out;
}

// The file page, in the order of its fields.
std::string file_page(const file_properties& fields) {
    std::string out;
    add_line(out, "Name:", listed_name(fields.name));
    add_line(out, "Type:", fields.type);
    add_line(out, "Location:", fields.location);
    add_line(out, "Size:", fields.size);
    add_line(out, "Created:", fields.created);
    add_line(out, "Modified:", fields.modified);
    add_line(out, "Access:", fields.accessed);
    add_line(out, "Attributes:", fields.attributes);
    add_line(out, "Inode no:", fields.inode);
    return out;
}

}  // namespace

int stat_command(cli_session& session, const command_arguments& args) {
    if (args.size() != 1) return usage_error("stat takes one ITEM");
    if (!args[0].empty() && args[0][0] == '-') return usage_error("stat: unknown option '" + args[0] + "'");
    const auto entry = look_up_item(session, args[0]);
    if (!entry) return exit_error_reported;
    if (entry->kind == item_kind::partition)
        session.write(partition_page(partition_properties_of(*entry, volume_of(session, *entry).owner())));
    else
        session.write(file_page(file_properties_of(*entry, view_policy_for(volume_of(session, *entry).read_mode()))));
    return exit_success;
}
