// link_target: the volume reads the link; its failure becomes the text.
#include "copy/link_target.h"

#include "base/ext2fs_error.h"

std::string link_target(mounted_volume& volume, item_id link) {
    try {
        return volume.link_target(link);
    } catch (const ext2fs::ext2fs_error& failure) {
        return std::string("(unreadable: ") + failure.what() + ")";
    }
}

std::string link_target(mounted_volume& volume, const dir_entry& link) { return link_target(volume, link.item.id); }
