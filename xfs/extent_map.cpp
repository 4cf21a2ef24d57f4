// extent_map: extent lists and B+tree extent maps.
#include "xfs/extent_map.h"

#include <set>
#include <string>

#include "xfs/big_endian.h"
#include "xfs/block_check.h"
#include "xfs/metadata_reader.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

namespace {

constexpr unsigned max_tree_levels = 10;

// Gathers the extents of one inode in file order. The list and the set of visited blocks last for
// the whole walk, so order and repetition are checked across blocks, not just within one.
class tree_walk {
public:
    tree_walk(const xfs_superblock& sb, metadata_reader& reader, const xfs_inode& inode)
        : sb_(sb), reader_(reader), inode_(inode) {}

    void add_records(const std::uint8_t* records, std::size_t count, std::int64_t where) {
        for (std::size_t i = 0; i < count; ++i) {
            xfs_extent e = decode_extent(records + 16 * i);
            // Must come first: the last-block sum below takes one from the count.
            if (e.count == 0) fail(where, "an empty extent");
            if (!extents.empty()) {
                const xfs_extent& last = extents.back();
                // Gaps are holes and allowed. After an extent covering blocks 0 to 7, the next may
                // start at 8 or 10 but not at 7.
                if (e.file_block < last.file_block + last.count) fail(where, "extents out of order or overlapping");
            }
            // File offsets in bytes stay within 63 bits.
            if (e.file_block + e.count > (std::uint64_t{1} << (63 - sb_.block_log)))
                fail(where, "an extent past the largest file offset");
            if (fs_block_offset(sb_, e.fs_block) < 0 ||
                fs_block_offset(sb_, e.fs_block + e.count - 1) < 0)
                fail(where, "an extent outside the volume");
            // Holds the list to the inode's own count, however many records a damaged tree offers.
            if (extents.size() >= inode_.extent_count) fail(where, "more extents than the inode counts");
            extents.push_back(e);
        }
    }

    // Pointers of a node (the inode's root or a block) followed in key order.
    void descend(const std::uint8_t* pointers, std::size_t count, unsigned child_level, std::int64_t where) {
        for (std::size_t i = 0; i < count; ++i) visit(load_be64(pointers + 8 * i), child_level, where);
    }

    [[noreturn]] void fail(std::int64_t where, const std::string& what) const {
        throw xfs_error(structure_damage(extent_map_block.structure, inode_.number, where, what));
    }

    std::vector<xfs_extent> extents;

private:
    // Reads one tree block, checks it, then takes its records or goes on to its children. An
    // address outside the volume is blamed on the parent, which holds the bad pointer.
    void visit(std::uint64_t fs_block, unsigned level, std::int64_t parent) {
        std::int64_t offset = fs_block_offset(sb_, fs_block);
        if (offset < 0) fail(parent, "a child block outside the volume");
        // Stops damaged pointers from leading to the same block again.
        if (!seen_.insert(fs_block).second) fail(offset, "a block met twice in the tree");
        std::vector<std::uint8_t> b = reader_.read(offset, sb_.block_size);
        check_block(sb_, extent_map_block, b.data(), b.size(), inode_.number, offset);
        // Each step down must lower the level by one, so the recursion ends at level 0.
        if (load_be16(b.data() + 4) != level) fail(offset, "wrong level in the tree");
        std::size_t header = sb_.has_crc ? 72 : 24;
        std::size_t numrecs = load_be16(b.data() + 6);
        std::size_t room = b.size() - header;
        if (level == 0) {
            if (numrecs == 0 || numrecs > room / 16) fail(offset, "record count not valid");
            add_records(b.data() + header, numrecs, offset);
            return;
        }
        // Pointers follow the space for all the keys the block could hold, not just those in use.
        // A 4096-byte v5 block has 4024 bytes of room, so 251 keys, and its pointers start at 72 +
        // 2008 = 2080.
        std::size_t maxrecs = room / 16;
        if (numrecs == 0 || numrecs > maxrecs) fail(offset, "record count not valid");
        descend(b.data() + header + 8 * maxrecs, numrecs, level - 1, offset);
    }

    const xfs_superblock& sb_;
    metadata_reader& reader_;
    const xfs_inode& inode_;
    std::set<std::uint64_t> seen_;
};

}  // namespace

// Unpacks 128 bits: one flag, 54 of file block, 52 of volume block and 21 of count. The volume
// block straddles both words, nine bits in the first and 43 in the second. Words 0xa00 and (100 <<
// 21) | 8 give file block 5, volume block 100 and count 8.
xfs_extent decode_extent(const std::uint8_t* r) noexcept {
    std::uint64_t l0 = load_be64(r);
    std::uint64_t l1 = load_be64(r + 8);
    xfs_extent e;
    e.unwritten = (l0 >> 63) != 0;
    e.file_block = (l0 & 0x7fffffffffffffffull) >> 9;
    e.fs_block = ((l0 & 0x1ff) << 43) | (l1 >> 21);
    e.count = l1 & 0x1fffff;
    return e;
}

// Reads the list straight from the inode or walks the tree rooted there. Other fork formats map no
// blocks and give an empty list.
std::vector<xfs_extent> read_extent_map(const xfs_superblock& sb, metadata_reader& reader, const xfs_inode& inode) {
    tree_walk walk(sb, reader, inode);
    const std::vector<std::uint8_t>& fork = inode.data_fork;
    std::int64_t where = -1;  // the inode's own fork
    if (inode.format == fork_format::extents) {
        if (inode.extent_count > fork.size() / 16) walk.fail(where, "more extents than the inode holds");
        walk.add_records(fork.data(), inode.extent_count, where);
        return std::move(walk.extents);
    }
    if (inode.format != fork_format::btree) return {};
    if (fork.size() < 4) walk.fail(where, "no room for the tree root");
    unsigned level = load_be16(fork.data());
    std::size_t numrecs = load_be16(fork.data() + 2);
    // The root has a four-byte header and the same keys-then-pointers layout. A 336-byte fork has
    // room for 20, so its pointers start at 4 + 160 = 164.
    std::size_t maxrecs = (fork.size() - 4) / 16;
    // A root at level 0 would make the child level below wrap around.
    if (level == 0 || level > max_tree_levels) walk.fail(where, "tree depth not valid");
    if (numrecs == 0 || numrecs > maxrecs) walk.fail(where, "root record count not valid");
    walk.descend(fork.data() + 4 + 8 * maxrecs, numrecs, level - 1, where);
    return std::move(walk.extents);
}
