/*
 * Decides once, at construction, whether a directory's blocks carry checksums, then checks the
 * blocks it is handed and turns a mismatch into an exception. The reader must already have the
 * directory open, because its layout, inode and number are copied from it there.
 */
#include "ext2/directory_checksum.h"

#include <string>

#include "base/ext2fs_error.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "ext2/metadata_checksum.h"

directory_block_checker::directory_block_checker(const ext2_volume& volume, const ext2_file_reader& reader)
    : active_(volume.checksums().metadata && reader.layout() != content_layout::inline_data),
      // Without dir_index the index flag is not believed, as Linux does not.
      hashed_(volume.checksums().hashed_directories && (inode_flags(reader.inode()) & inode_flag_index) != 0),
      inode_number_(reader.number().value),
      block_size_(volume.block_size()) {
    // The seed depends on the inode's number and generation, so one checker serves one directory
    // and reuses the seed for each block.
    if (active_)
        seed_ = inode_checksum_seed(volume.checksums(), inode_number_, inode_generation(reader.inode().data()));
}

void directory_block_checker::check(std::uint32_t logical, const std::uint8_t* block) const {
    if (!active_) return;
    // A block is tested as an index node only when the directory counts as hashed; otherwise even
    // one that looks like an index is held to the leaf rule.
    const bool index = hashed_ && is_directory_index_block(block, logical, block_size_);
    const checksum_check check = index ? check_directory_index_checksum(seed_, block, block_size_)
                                       : check_directory_leaf_checksum(seed_, block, block_size_);
    if (!check.ok())
        throw ext2fs::ext2fs_error(std::string(index ? "Directory index block " : "Directory block ") +
                                   std::to_string(logical) + " of inode " + std::to_string(inode_number_) +
                                   check.text());
}

void directory_block_checker::check_partial(std::uint32_t logical, std::uint64_t size) const {
    // Without checksums a short last block is acceptable and passes silently.
    if (!active_) return;
    throw ext2fs::ext2fs_error("Directory block " + std::to_string(logical) + " of inode " +
                               std::to_string(inode_number_) + " is cut short by the directory's size (" +
                               std::to_string(size) + " bytes) and leaves no room for its checksum");
}
