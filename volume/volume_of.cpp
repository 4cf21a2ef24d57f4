// The volume of a partition, when its mount made one.
#include "disk/partition.h"
#include "volume/mounted_volume.h"

mounted_volume* volume_of(const partition& owner) noexcept {
    return dynamic_cast<mounted_volume*>(owner.fs());
}
