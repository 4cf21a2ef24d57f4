// volume_list: the mounted partitions shown to the user.
#include "views/volume_list.h"

#include <stdexcept>

#include "volume/mounted_volume.h"

// Entries sit in one vector in the order they were appended, and an entry's position there is the
// index that find and volume_at take. volume_at builds on find and turns its null into an
// exception.
partition& volume_entry::owner() const { return volume->owner(); }

std::size_t volume_list::append(volume_entry entry) {
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

const volume_entry* volume_list::find(std::int32_t partition_index) const noexcept {
    if (partition_index < 0 || static_cast<std::size_t>(partition_index) >= entries_.size()) return nullptr;
    return &entries_[static_cast<std::size_t>(partition_index)];
}

mounted_volume& volume_list::volume_at(std::int32_t partition_index) const {
    const volume_entry* found = find(partition_index);
    // An entry can be there without a volume, so both pointers are tested before the reference is
    // made.
    if (!found || !found->volume) throw std::out_of_range("Invalid partition");
    return *found->volume;
}
