// volume_listing: a whole Btrfs volume walked as the fixtures' manifest.py
// writes a mounted one, so the two texts compare line for line.
#pragma once
#include <string>
#include <vector>

#include "btrfs/btrfs_volume.h"

struct listed_file {
    std::string path;
    btrfs::inode_ref ref;
    std::string ref_name;  // its number in the manifest's ref folder
};

struct volume_listing {
    std::string text;
    std::vector<listed_file> files;  // the first path of each regular file's inode
};

// Throws btrfs::btrfs_error where the volume refuses.
volume_listing list_volume(const btrfs::btrfs_volume& volume);

// The listing followed by every file's bytes, for comparing a whole read; throws as list_volume.
std::string listing_and_bytes(const btrfs::btrfs_volume& volume);

// A host file's bytes (a fixture's manifest or reference file).
std::string file_text(const std::string& path);
