// directory_reader: one directory in whichever form it has: listed in the
// volume's order, and a name looked up through the hash index.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "xfs/directory_entries.h"
#include "xfs/extent_map.h"
#include "xfs/inode_core.h"

struct xfs_superblock;
class metadata_reader;

class directory_reader {
public:
    // Throws xfs_error when the inode's fork cannot be a directory's.
    directory_reader(const xfs_superblock& sb, metadata_reader& reader, const xfs_inode& dir);

    std::vector<xfs_dir_entry> entries();
    std::optional<xfs_dir_entry> find(std::string_view name);

private:
    std::vector<std::uint8_t> read_directory_block(std::uint64_t file_block, std::int64_t& where);
    bool is_block_form() const;
    std::optional<xfs_dir_entry> entry_at_address(std::uint64_t address, std::string_view name);
    std::optional<xfs_dir_entry> find_in_leaves(std::string_view name, std::uint32_t hash);

    const xfs_superblock& sb_;
    metadata_reader& reader_;
    const xfs_inode& dir_;
    std::vector<xfs_extent> extents_;
    std::uint32_t blocks_per_directory_block_;
    std::uint64_t leaf_file_block_;
};
