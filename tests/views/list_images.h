// The images of the item list fixture, what debugfs listed of them, and their
// volumes as the start-up scan opens them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "ext2/ext2_volume.h"
#include "views/disk_list.h"
#include "views/volume_list.h"

class ext2_volume;

// An image of the list fixture, as the program under test opens it.
std::string list_image(const std::string& name);

struct debugfs_child {
    std::string name;
    std::uint32_t inode;
    std::uint32_t mode;
    std::uint32_t size;
    std::int32_t mtime;
};

// A directory of list.img as debugfs listed it ("kinds", "sort", "root"), in on-disk order.
std::vector<debugfs_child> debugfs_listing(const std::string& directory);

// The inode number debugfs gave a path of list.img ("/kinds").
std::uint32_t list_inode_of(const std::string& path);

// Disk images opened as drives 0, 1, ... and scanned as at start-up; the scan
// must report nothing.
class scanned_images {
public:
    explicit scanned_images(std::vector<std::string> images);

    const volume_list& volumes() const noexcept { return volumes_; }
    ext2_volume& volume(std::size_t k) const { return dynamic_cast<ext2_volume&>(*volumes_[k].volume); }

private:
    image_device_api api_;
    disk_list disks_;
    volume_list volumes_;
};
