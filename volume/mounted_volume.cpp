#include "volume/mounted_volume.h"

std::string mounted_volume::kind_name() const {
    // blkid's names are lowercase; the user knows some by their own spelling.
    const std::string kind = facts().kind;
    if (kind == "xfs") return "XFS";
    if (kind == "btrfs") return "Btrfs";
    return kind;
}
