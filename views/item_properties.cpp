// item_properties: the texts from the entry's item and the partition.
#include "views/item_properties.h"

#include "disk/partition.h"
#include "views/attributes_text.h"
#include "views/date_text.h"
#include "views/kind_names.h"
#include "views/size_text.h"
#include "volume/item_id_text.h"

namespace {

// A kind read from outside the known ones has no name.
const char* type_text(const dir_entry& entry) noexcept {
    if (entry.type_name) return entry.type_name;
    const int value = static_cast<int>(entry.kind);
    return value >= 0 && value < item_kind_count ? kind_name(entry.kind) : "";
}

std::int64_t created_time(const dir_entry& entry, const view_policy& policy) noexcept {
    if (policy.birth_times && entry.item.crtime) return entry.item.crtime->seconds;
    return entry.item.ctime.seconds;
}

}  // namespace

file_properties file_properties_of(const dir_entry& entry, const view_policy& policy) {
    // A classic volume's items have the 32-bit sizes and times.
    const volume_item& item = entry.item;
    return {
        .name = entry.name,
        .type = type_text(entry),
        .location = entry.location,
        .size = std::to_string(item.size),
        .created = long_date_text(created_time(entry, policy), policy.times),
        .modified = long_date_text(item.mtime.seconds, policy.times),
        .accessed = long_date_text(item.atime.seconds, policy.times),
        .attributes = attributes_text(item.mode),
        .inode = item_id_text(item.id),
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
