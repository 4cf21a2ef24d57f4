// volume_list: the ext2 partitions shown to the user.
#include "views/volume_list.h"

#include "ext2/ext2_volume.h"

partition& volume_entry::owner() const
{
    return volume->owner();
}

std::size_t volume_list::append(volume_entry entry)
{
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}
