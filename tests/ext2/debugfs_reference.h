// What debugfs says of an image, as the fixture scripts write it down, and the
// same walked and read through the whole stack from the image file.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_volume.h"
#include "volume/item_kind.h"

// The rows of a tab-separated file; a trailing tab gives an empty last field.
std::vector<std::vector<std::string>> read_tsv(const std::string& path);

item_kind kind_of_debugfs_type(const std::string& type);

// One image opened as drive 0 through the image backend.
struct opened_image {
    image_device_api api;
    physical_disk disk;

    explicit opened_image(const std::string& path, program_mode mode = program_mode::classic);
    ext2_volume& volume() { return static_cast<ext2_volume&>(*disk.partition(0).fs()); }
};

struct listed_child {
    std::string line;  // dir TAB name TAB inode TAB mode, as the listing has it
    directory_child child;
};

// Every directory once, from the root down, each directory's children right
// after its own entry; fails the test on a directory reached twice.
std::vector<listed_child> list_tree(ext2_volume& volume);

// The listing's lines as list_tree's, dir TAB name TAB inode TAB mode.
std::vector<std::string> listing_lines(const std::string& path);

// The file's content read as the copy engine reads it (uncached, in 256 KiB
// chunks) against the dump, and small files once more through the cache.
void expect_content_matches_dump(ext2_volume& volume, const directory_child& c, const std::string& dump);
