// item_properties: the texts from the entry's inode image and the partition.
#include "views/item_properties.h"

#include "disk/partition.h"
#include "ext2/inode_extra.h"
#include "ext2/inode_fields.h"
#include "views/attributes_text.h"
#include "views/date_text.h"
#include "views/kind_names.h"
#include "views/size_text.h"

namespace {

// A kind read from outside the known ones has no name.
const char* type_text(const dir_entry& entry) noexcept {
    if (entry.type_name) return entry.type_name;
    const int value = static_cast<int>(entry.kind);
    return value >= 0 && value < item_kind_count ? kind_name(entry.kind) : "";
}

std::int64_t created_time(const dir_entry& entry, program_mode mode) noexcept {
    if (mode == program_mode::modern)
        if (const auto born = full_crtime(entry.extra)) return *born;
    return full_ctime(entry.inode, entry.extra);
}

}  // namespace

file_properties file_properties_of(const dir_entry& entry, program_mode mode) {
    // Classic volumes leave the extra fields zero, so these are the 32-bit values there.
    const inode_image& inode = entry.inode;
    const inode_extra& extra = entry.extra;
    return {
        .name = entry.name,
        .type = type_text(entry),
        .location = entry.location,
        .size = std::to_string(full_size(inode, extra)),
        .created = long_date_text(created_time(entry, mode), mode),
        .modified = long_date_text(full_mtime(inode, extra), mode),
        .accessed = long_date_text(full_atime(inode, extra), mode),
        .attributes = attributes_text(inode_mode(inode)),
        .inode = std::to_string(entry.inode_number),
    };
}

partition_properties partition_properties_of(const dir_entry& entry, const partition& owner) {
    return {
        .name = entry.name,
        .type = owner.shown_type(),
        .location = owner.location(),
        .size = megabyte_text(static_cast<std::uint64_t>(owner.size())),
    };
}
