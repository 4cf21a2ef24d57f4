// damage_plan: a seeded run of one-byte damages over the metadata of a volume,
// as a locate_metadata.sh table names it: the superblock, the group
// descriptors, inodes, extent nodes and directory blocks. Each kind is picked
// as often as the others, then one of its structures, then one byte of it,
// which is changed to another value. The same seed gives the same run on every
// machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct metadata_region {
    std::string kind;  // superblock, descriptor, inode, extent, directory
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

// The structures of the table at table_path, sized by the volume's superblock
// (image: the whole volume). Empty when the table cannot be read.
std::vector<metadata_region> metadata_regions(const std::string& table_path, const std::vector<std::uint8_t>& image);

struct byte_damage {
    std::string kind;
    std::uint64_t offset = 0;
    std::uint8_t value = 0;  // never the byte the image holds there
};

std::vector<byte_damage> plan_damages(const std::vector<metadata_region>& regions,
                                      const std::vector<std::uint8_t>& image, std::uint64_t seed, std::size_t count);
