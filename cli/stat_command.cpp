// stat: the fields of an item's property page, one "Label: value" line each.
// The page shows the name in a field without a label; here it comes first, as
// "Name: " followed by the name's bytes.
#include <string>

#include "cli/escapes.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "disk/partition.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "views/attributes_text.h"
#include "views/date_text.h"
#include "views/size_text.h"

namespace {

void add_line(std::string& out, const char* label, const std::string& value)
{
    out += label;
    out += ' ';
    out += value;
    out += '\n';
}

// The partition page: name, type, device path, size in MB.
std::string partition_page(const dir_entry& entry, const partition& p)
{
    std::string out;
    add_line(out, "Name:", listed_name(entry.name));
    add_line(out, "Type:", p.type_name());
    add_line(out, "Location:", p.location());
    add_line(out, "Size:", megabyte_text(static_cast<std::uint64_t>(p.size())));
    return out;
}

// The file page, in the order of its fields; "Created:" is the inode change time.
std::string file_page(const dir_entry& entry, program_mode mode)
{
    std::string out;
    add_line(out, "Name:", listed_name(entry.name));
    add_line(out, "Type:", entry.type_name ? entry.type_name : "");
    add_line(out, "Location:", entry.location);
    add_line(out, "Size:", std::to_string(full_size(entry.inode, entry.extra)));
    add_line(out, "Created:", long_date_text(full_ctime(entry.inode, entry.extra), mode));
    add_line(out, "Modified:", long_date_text(full_mtime(entry.inode, entry.extra), mode));
    add_line(out, "Access:", long_date_text(full_atime(entry.inode, entry.extra), mode));
    add_line(out, "Attributes:", attributes_text(inode_mode(entry.inode)));
    add_line(out, "Inode no:", std::to_string(entry.inode_number));
    return out;
}

}  // namespace

int stat_command(cli_session& session, const command_arguments& args)
{
    if (args.size() != 1)
        return usage_error("stat takes one ITEM");
    if (!args[0].empty() && args[0][0] == '-')
        return usage_error("stat: unknown option '" + args[0] + "'");
    const auto entry = look_up_item(session, args[0]);
    if (!entry)
        return exit_error_reported;
    if (entry->kind == item_kind::partition)
        session.write(partition_page(*entry, volume_of(session, *entry).owner()));
    else
        session.write(file_page(*entry, volume_of(session, *entry).options().mode));
    return exit_success;
}
