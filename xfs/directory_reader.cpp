// directory_reader: short form, block, leaf, node and B+tree-mapped directories.
#include "xfs/directory_reader.h"

#include <algorithm>
#include <string>

#include "xfs/big_endian.h"
#include "xfs/block_check.h"
#include "xfs/mapped_blocks.h"
#include "xfs/name_hash.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

namespace {

// Leaf and free-index blocks live at fixed offsets above the data blocks.
constexpr std::uint64_t leaf_byte_offset = 32ull << 30;
// Both limits bound the walk through the hash index, so that damaged links cannot keep a lookup
// going without end.
constexpr unsigned max_node_levels = 8;
constexpr unsigned max_leaf_siblings = 1024;

}  // namespace

// Keeps references to the superblock, reader and inode, which must all outlive this object. The
// extent map is read once, here; the short form needs none. With 4096-byte blocks and a 16384-byte
// directory block, one directory block is 4 file blocks and the leaves begin at file block
// 8388608.
directory_reader::directory_reader(const xfs_superblock& sb, metadata_reader& reader, const xfs_inode& dir)
    : sb_(sb), reader_(reader), dir_(dir),
      blocks_per_directory_block_(sb.directory_block_size >> sb.block_log),
      leaf_file_block_(leaf_byte_offset >> sb.block_log) {
    if (dir.format == fork_format::extents || dir.format == fork_format::btree)
        extents_ = read_extent_map(sb, reader, dir);
    else if (dir.format != fork_format::local)
        throw xfs_error(structure_damage("directory", dir.number, -1, "data fork format not valid"));
}

// A directory of exactly one directory block holds records and hash entries together. The answer
// decides the magic to expect, where the records end and which lookup to use.
bool directory_reader::is_block_form() const {
    return dir_.size == sb_.directory_block_size;
}

// where receives the disk address of the block, which check_block then compares with the number
// stored in it.
std::vector<std::uint8_t> directory_reader::read_directory_block(std::uint64_t file_block, std::int64_t& where) {
    return read_mapped(sb_, reader_, extents_, file_block, blocks_per_directory_block_, "directory block", dir_.number,
                       where);
}

std::vector<xfs_dir_entry> directory_reader::entries() {
    if (dir_.format == fork_format::local) {
        std::uint64_t parent = 0;
        return short_form_entries(sb_, dir_, parent);
    }
    std::vector<xfs_dir_entry> out;
    const bool block_form = is_block_form();
    const block_layout& layout = block_form ? directory_block_form : directory_data_block;
    // Data blocks in file order; a directory block starts on a multiple of its size.
    for (const xfs_extent& e : extents_) {
        // Rounds up to the first directory block that starts in this extent. With 4 file blocks
        // each, an extent at file block 6 starts with 8; the block at 4 began in an earlier extent
        // and is read from there.
        std::uint64_t first = (e.file_block + blocks_per_directory_block_ - 1) / blocks_per_directory_block_ *
                              blocks_per_directory_block_;
        // The hash index shares the directory's extent map, so the walk stops where its blocks
        // begin.
        for (std::uint64_t b = first; b < e.file_block + e.count && b < leaf_file_block_;
             b += blocks_per_directory_block_) {
            std::int64_t where = 0;
            std::vector<std::uint8_t> block = read_directory_block(b, where);
            check_block(sb_, layout, block.data(), block.size(), dir_.number, where);
            std::size_t end = data_area_end(sb_, block.data(), block.size(), block_form, dir_.number, where);
            data_block_entries(sb_, block.data(), end, b << sb_.block_log, dir_.number, where, out);
        }
    }
    return out;
}

// Follows one hash entry to its record. None means that another name shares the hash, and the
// caller goes on searching.
std::optional<xfs_dir_entry> directory_reader::entry_at_address(std::uint64_t address, std::string_view name) {
    // Hash entries count in units of eight bytes, which lets 32 bits reach the whole 32 GiB below
    // the leaves. With 4096-byte blocks, two to a directory block, address 1100 is byte 8800: file
    // block 2, offset 608.
    std::uint64_t byte = address * 8;
    std::uint64_t file_block = byte >> sb_.block_log;
    // Rounds down to the start of the directory block, since the checksum and the tags cover it as
    // a whole.
    file_block -= file_block % blocks_per_directory_block_;
    if (file_block >= leaf_file_block_) return std::nullopt;
    std::int64_t where = 0;
    std::vector<std::uint8_t> block = read_directory_block(file_block, where);
    const bool block_form = is_block_form();
    check_block(sb_, block_form ? directory_block_form : directory_data_block, block.data(), block.size(), dir_.number,
                where);
    std::size_t end = data_area_end(sb_, block.data(), block.size(), block_form, dir_.number, where);
    xfs_dir_entry e;
    std::size_t at = static_cast<std::size_t>(byte - (file_block << sb_.block_log));
    // An address where no record starts is damage, unlike a record with a different name.
    if (!entry_at(sb_, block.data(), end, at, e))
        throw xfs_error(structure_damage("directory hash index", dir_.number, where,
                                         "points at no entry (" + std::to_string(at) + ")"));
    if (e.name != name) return std::nullopt;
    e.address = byte;
    return e;
}

// Finds an exact, byte-for-byte match. "." and ".." are refused up front, so that lookups agree
// with entries() in every form.
std::optional<xfs_dir_entry> directory_reader::find(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (dir_.format == fork_format::local) {
        // The temporary list lives until the loop ends, so the match can be moved out of it.
        for (xfs_dir_entry& e : entries())
            if (e.name == name) return std::move(e);
        return std::nullopt;
    }
    std::uint32_t hash = directory_name_hash(name);
    if (!is_block_form()) return find_in_leaves(name, hash);
    std::int64_t where = 0;
    std::vector<std::uint8_t> block = read_directory_block(0, where);
    check_block(sb_, directory_block_form, block.data(), block.size(), dir_.number, where);
    std::size_t end = data_area_end(sb_, block.data(), block.size(), true, dir_.number, where);
    // Undoes the sum in data_area_end: 4096 - 8 - 4008 = 80 bytes, or 10 entries.
    std::size_t count = (block.size() - 8 - end) / 8;
    const std::uint8_t* leaf = block.data() + end;
    for (std::size_t i = 0; i < count; ++i) {
        if (load_be32(leaf + 8 * i) != hash) continue;
        std::uint32_t address = load_be32(leaf + 8 * i + 4);
        // Address 0 would lie in the block's header, so it marks a hash entry whose name was
        // removed.
        if (address == 0) continue;
        if (auto e = entry_at_address(address, name)) return e;
    }
    return std::nullopt;
}

// Goes down from the index's first block through any nodes to a leaf, then along the leaves while
// the hash may continue.
std::optional<xfs_dir_entry> directory_reader::find_in_leaves(std::string_view name, std::uint32_t hash) {
    const std::size_t header = sb_.has_crc ? 64 : 16;
    std::uint64_t file_block = leaf_file_block_;
    unsigned levels = 0;
    // Each block read counts towards this limit, nodes as well as leaves.
    for (unsigned siblings = 0; siblings < max_leaf_siblings; ++siblings) {
        std::int64_t where = 0;
        std::vector<std::uint8_t> block = read_directory_block(file_block, where);
        // The first index block may be a node or already a leaf, so its magic decides before the
        // full check.
        if (has_magic(sb_, directory_node_block, block.data(), block.size())) {
            check_block(sb_, directory_node_block, block.data(), block.size(), dir_.number, where);
            // The count lies at byte 56 on v5 and at byte 12 on v4.
            std::size_t count = load_be16(block.data() + header - (sb_.has_crc ? 8 : 4));
            if (count == 0 || header + count * 8 > block.size() || ++levels > max_node_levels)
                throw xfs_error(structure_damage(directory_node_block.structure, dir_.number, where, "count or depth not valid"));
            const std::uint8_t* entry = block.data() + header;
            // Each node entry holds the highest hash below its child, so the first one not less
            // than hash leads to the leftmost leaf that can hold it. With 10, 20 and 30, hash 20
            // takes the second child, 25 the third, and 31 is nowhere.
            std::size_t i = 0;
            while (i < count && load_be32(entry + 8 * i) < hash) ++i;
            if (i == count) return std::nullopt;
            file_block = load_be32(entry + 8 * i + 4);
            continue;
        }
        bool single_leaf = has_magic(sb_, directory_leaf1_block, block.data(), block.size());
        // A block with neither leaf magic also lands on the second layout, and check_block then
        // throws for it.
        const block_layout& layout = single_leaf ? directory_leaf1_block : directory_leafn_block;
        check_block(sb_, layout, block.data(), block.size(), dir_.number, where);
        std::size_t count = load_be16(block.data() + header - (sb_.has_crc ? 8 : 4));
        if (header + count * 8 > block.size())
            throw xfs_error(structure_damage(layout.structure, dir_.number, where, "entry count not valid"));
        const std::uint8_t* entry = block.data() + header;
        for (std::size_t i = 0; i < count; ++i) {
            // Names with equal hashes each have an entry, so a failed name comparison moves on to
            // the next one.
            if (load_be32(entry + 8 * i) != hash) continue;
            std::uint32_t address = load_be32(entry + 8 * i + 4);
            if (address == 0) continue;
            if (auto e = entry_at_address(address, name)) return e;
        }
        // Equal hashes may go on in the next leaf.
        std::uint32_t next = load_be32(block.data());
        // The next leaf matters only if this one ends in the very hash sought. The test for zero
        // entries must precede the look at the last one.
        if (single_leaf || count == 0 || load_be32(entry + 8 * (count - 1)) != hash || next == 0) return std::nullopt;
        file_block = next;
    }
    throw xfs_error(structure_damage("directory leaf block", dir_.number, -1, "leaf chain does not end"));
}
