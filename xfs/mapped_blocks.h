// mapped_blocks: bytes of a file's blocks through its extent map, for the
// structures (directory blocks, remote symlinks) that must have no holes.
#pragma once
#include <cstdint>
#include <vector>

#include "xfs/extent_map.h"

struct xfs_superblock;
class metadata_reader;

// The extent holding file block b, or null.
const xfs_extent* extent_holding(const std::vector<xfs_extent>& extents, std::uint64_t b) noexcept;

// count blocks from file block first; `where` gets the byte offset of the first.
// Throws xfs_error naming the structure and inode at a hole or unwritten block.
std::vector<std::uint8_t> read_mapped(const xfs_superblock& sb, metadata_reader& reader,
                                      const std::vector<xfs_extent>& extents, std::uint64_t first,
                                      std::uint32_t count, const char* structure, std::uint64_t owner,
                                      std::int64_t& where);
