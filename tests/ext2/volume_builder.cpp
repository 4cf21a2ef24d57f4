/*
 * Builds a one-group ext2 image in a zero-filled byte vector that tests can alter at any stage.
 * The constructor writes the superblock, the group descriptor and an empty root; files and
 * directories then take blocks and inode numbers from two counters that only move forward. Content
 * is placed in contiguous blocks first and then tied to its inode, through block pointers or
 * through an extent root. Every write ends in put_u8, which checks the offset against the image,
 * so image() shows each change at once.
 */
#include "tests/ext2/volume_builder.h"

#include <stdexcept>

// The image starts zeroed, so fields not written here read as 0. next_block_ has no value until
// the inode table has been sized, so nothing may allocate before that.
volume_builder::volume_builder(std::uint32_t block_size, std::uint32_t blocks, std::uint32_t inodes,
                               std::uint32_t inode_size)
    : block_size_(block_size),
      blocks_(blocks),
      inodes_(inodes),
      inode_size_(inode_size),
      image_(static_cast<std::size_t>(block_size) * blocks, 0) {
    // The superblock stores the block size as a shift of 1024: 1024 gives 0, 4096 gives 2.
    std::uint32_t log = 0;
    while ((1024u << log) < block_size) ++log;
    set_superblock_u32(superblock_field::inodes_count, inodes);
    set_superblock_u32(superblock_field::blocks_count, blocks);
    set_superblock_u32(superblock_field::first_data_block, first_data_block());
    set_superblock_u32(superblock_field::log_block_size, log);
    set_superblock_u32(superblock_field::log_frag_size, log);
    // A block bitmap fills one block with one bit per block, which bounds a group at 8 *
    // block_size blocks: 8192 for 1024-byte blocks.
    set_superblock_u32(superblock_field::blocks_per_group, 8 * block_size);
    set_superblock_u32(superblock_field::frags_per_group, 8 * block_size);
    // Equal to the total inode count, which puts all inodes in the single group.
    set_superblock_u32(superblock_field::inodes_per_group, inodes);
    set_superblock_u16(superblock_field::magic, 0xEF53);
    set_superblock_u32(superblock_field::rev_level, 1);
    // Must match the starting value of next_inode_, so that new_inode never hands out a reserved
    // number.
    set_superblock_u32(superblock_field::first_ino, 11);
    set_superblock_u16(superblock_field::inode_size, static_cast<std::uint16_t>(inode_size));
    // The bitmaps at the end, where no allocation reaches; nothing reads them,
    // but a modern mount wants them inside the group.
    put_u32(block_offset(descriptor_block()), blocks - 2);
    put_u32(block_offset(descriptor_block()) + 4, blocks - 1);
    put_u32(block_offset(descriptor_block()) + 8, inode_table());
    // Rounds up to whole blocks. By default 64 inodes of 128 bytes fill 8 blocks from block 3, so
    // allocation starts at block 11.
    const std::uint32_t table_blocks = (inodes * inode_size + block_size - 1) / block_size;
    next_block_ = inode_table() + table_blocks;
    // Inode 2 is the root and its own parent. This needs next_block_ set, and by default it takes
    // block 11.
    make_directory(2, 2, {});
}

// Inode numbers count from 1, so n must be 1 to inodes_. By default inode 11 lies at 3 * 1024 + 10
// * 128 = 4352.
std::uint64_t volume_builder::inode_offset(std::uint32_t n) const {
    return block_offset(inode_table()) + std::uint64_t{n - 1} * inode_size_;
}

// Keeps the last two blocks for the bitmaps: with 512 blocks the highest one handed out is 509.
// The check comes before the counter moves, so a failed request takes nothing, and a count of 0
// returns the next free block without taking it.
std::uint32_t volume_builder::allocate_blocks(std::uint32_t count) {
    if (next_block_ + count > blocks_ - 2) throw std::runtime_error("volume_builder: out of blocks");
    const std::uint32_t first = next_block_;
    next_block_ += count;
    return first;
}

std::uint32_t volume_builder::allocate_block() { return allocate_blocks(1); }

std::uint32_t volume_builder::new_inode() {
    if (next_inode_ > inodes_) throw std::runtime_error("volume_builder: out of inodes");
    return next_inode_++;
}

// Writes only the mode, size and link count. Times, flags and block pointers keep what they held,
// so this can be called again on a filled inode.
void volume_builder::set_inode(std::uint32_t n, std::uint16_t mode, std::uint32_t size) {
    put_u16(inode_offset(n), mode);
    put_u32(inode_offset(n) + 4, size);
    put_u16(inode_offset(n) + 26, 1);  // links
}

// The casts keep the bit pattern, so a time before 1970 is stored as a negative two's complement
// number.
void volume_builder::set_inode_times(std::uint32_t n, std::int32_t atime, std::int32_t ctime, std::int32_t mtime) {
    put_u32(inode_offset(n) + 8, static_cast<std::uint32_t>(atime));
    put_u32(inode_offset(n) + 12, static_cast<std::uint32_t>(ctime));
    put_u32(inode_offset(n) + 16, static_cast<std::uint32_t>(mtime));
}

// Slots 0 to 11 point at data, 12, 13 and 14 at single, double and triple index blocks. slot must
// stay below 15, or the write lands in the fields after i_block.
void volume_builder::set_inode_block(std::uint32_t n, int slot, std::uint32_t b) {
    put_u32(inode_offset(n) + 40 + 4 * slot, b);
}

std::uint32_t volume_builder::inode_block(std::uint32_t n, int slot) const {
    return get_u32(inode_offset(n) + 40 + 4 * slot);
}

std::uint32_t volume_builder::index_entry(std::uint32_t index_block, std::uint32_t i) const {
    return get_u32(block_offset(index_block) + 4ull * i);
}

// With 1024-byte blocks p is 256: logical blocks 0 to 11 are direct, 12 to 267 use slot 12, 268 to
// 65803 slot 13, and later ones slot 14. An existing mapping is overwritten, and index blocks
// already present are reused.
void volume_builder::map_logical(std::uint32_t n, std::uint32_t l, std::uint32_t b) {
    const std::uint64_t p = block_size_ / 4;
    // The index block in slot, made on first use.
    auto index_in_inode = [&](int slot) {
        // A pointer of 0 means no block yet. The new index block needs no clearing, because blocks
        // are handed out once from a zeroed image.
        if (inode_block(n, slot) == 0) set_inode_block(n, slot, allocate_block());
        return inode_block(n, slot);
    };
    auto index_in_block = [&](std::uint32_t parent, std::uint64_t i) {
        if (index_entry(parent, static_cast<std::uint32_t>(i)) == 0)
            put_u32(block_offset(parent) + 4 * i, allocate_block());
        return index_entry(parent, static_cast<std::uint32_t>(i));
    };
    std::uint64_t rest = l;
    if (rest < 12) return set_inode_block(n, static_cast<int>(rest), b);
    rest -= 12;
    if (rest < p) return put_u32(block_offset(index_in_inode(12)) + 4 * rest, b);
    rest -= p;
    if (rest < p * p) {
        // For l = 600 and p = 256, rest is 332: entry 1 of the slot 13 block leads to the second
        // level, whose entry 76 gets b.
        const std::uint32_t level2 = index_in_block(index_in_inode(13), rest / p);
        return put_u32(block_offset(level2) + 4 * (rest % p), b);
    }
    rest -= p * p;
    // For l = 66100 and p = 256, rest is 296, giving entries 0, 1 and 40 on the three levels.
    const std::uint32_t level2 = index_in_block(index_in_inode(14), rest / (p * p));
    const std::uint32_t level3 = index_in_block(level2, (rest / p) % p);
    put_u32(block_offset(level3) + 4 * (rest % p), b);
}

// Rounds the content up to whole blocks, so 1025 bytes take two blocks of 1024 and the tail stays
// zero. Empty content takes an inode but no block, and its pointers stay 0.
std::uint32_t volume_builder::add_file(const std::string& content, std::uint16_t mode) {
    const std::uint32_t n = new_inode();
    set_inode(n, mode, static_cast<std::uint32_t>(content.size()));
    const auto count = static_cast<std::uint32_t>((content.size() + block_size_ - 1) / block_size_);
    if (count == 0) return n;
    // All content blocks are taken before map_logical can allocate index blocks, which would
    // otherwise break up the contiguous run.
    const std::uint32_t first = allocate_blocks(count);
    put_bytes(block_offset(first), content);
    for (std::uint32_t l = 0; l < count; ++l) map_logical(n, l, first + l);
    return n;
}

namespace {

// Eight header bytes plus the name, rounded up to a multiple of 4: a name of 1 byte gives 12, of 5
// bytes 16.
std::uint16_t record_length(std::size_t name_len) { return static_cast<std::uint16_t>((8 + name_len + 3) / 4 * 4); }

}  // namespace

// Can be called again for the same inode to replace its listing, as a test does to fill the root.
// The new listing goes to fresh blocks and the old ones are not reused.
void volume_builder::make_directory(std::uint32_t n, std::uint32_t parent,
                                    const std::vector<builder_record>& children) {
    std::vector<builder_record> records{{n, "."}, {parent, ".."}};
    records.insert(records.end(), children.begin(), children.end());
    // Pack into blocks: a block's last record stretches to the block's end.
    std::vector<std::vector<builder_record>> blocks(1);
    std::uint32_t used = 0;
    for (const builder_record& r : records) {
        // A record may not cross a block boundary, so one that does not fit opens a new block.
        if (used + record_length(r.name.size()) > block_size_) {
            blocks.emplace_back();
            used = 0;
        }
        blocks.back().push_back(r);
        used += record_length(r.name.size());
    }
    const auto count = static_cast<std::uint32_t>(blocks.size());
    const std::uint32_t first = allocate_blocks(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t at = block_offset(first + i);
        const std::uint64_t end = at + block_size_;
        for (std::size_t j = 0; j < blocks[i].size(); ++j) {
            const builder_record& r = blocks[i][j];
            const bool last = j + 1 == blocks[i].size();
            // The stretched record leaves no gap before the block's end. In an empty directory
            // with 1024-byte blocks, "." gets 12 bytes and ".." the other 1012.
            const std::uint16_t len = last ? static_cast<std::uint16_t>(end - at) : record_length(r.name.size());
            put_u32(at, r.inode);
            put_u16(at + 4, len);
            put_u8(at + 6, static_cast<std::uint8_t>(r.name.size()));
            put_bytes(at + 8, r.name);
            at += len;
        }
    }
    // Must come before the mapping: map_logical would otherwise keep using an index block left
    // from an earlier listing.
    for (int slot = 0; slot < 15; ++slot) set_inode_block(n, slot, 0);
    set_inode(n, 040755, count * block_size_);
    for (std::uint32_t l = 0; l < count; ++l) map_logical(n, l, first + l);
}

// Nothing is checked or corrected: name_len may differ from the name's size, and a rec_len shorter
// than the record is stored as given while the following record still starts after the whole name.
// No records means no blocks.
void volume_builder::raw_directory(std::uint32_t n, const std::vector<raw_record>& records, std::int64_t size) {
    std::string bytes;
    for (const raw_record& r : records) {
        std::string record(8, '\0');
        for (int i = 0; i < 4; ++i) record[i] = static_cast<char>(r.inode >> (8 * i));
        record[4] = static_cast<char>(r.rec_len & 0xFF);
        record[5] = static_cast<char>(r.rec_len >> 8);
        record[6] = static_cast<char>(r.name_len);
        record += r.name;
        // rec_len decides where the next record starts, as the walk reads it.
        if (r.rec_len > record.size()) record.resize(r.rec_len, '\0');
        bytes += record;
    }
    const auto count = static_cast<std::uint32_t>((bytes.size() + block_size_ - 1) / block_size_);
    const std::uint32_t first = allocate_blocks(count);
    put_bytes(block_offset(first), bytes);
    for (int slot = 0; slot < 15; ++slot) set_inode_block(n, slot, 0);
    set_inode(n, 040755, size < 0 ? static_cast<std::uint32_t>(bytes.size()) : static_cast<std::uint32_t>(size));
    for (std::uint32_t l = 0; l < count; ++l) map_logical(n, l, first + l);
}

// Replaces all three words, so a caller passes every bit it wants set, not just the added ones.
void volume_builder::set_features(std::uint32_t compat, std::uint32_t incompat, std::uint32_t ro_compat) {
    set_superblock_u32(superblock_field::feature_compat, compat);
    set_superblock_u32(superblock_field::feature_incompat, incompat);
    set_superblock_u32(superblock_field::feature_ro_compat, ro_compat);
}

// Overwrites the whole flags word; set_extent_root and set_inline call this too, so further flags
// must be combined with theirs and set afterwards.
void volume_builder::set_inode_flags(std::uint32_t n, std::uint32_t flags) { put_u32(inode_offset(n) + 32, flags); }

// Needs inodes wider than 128 bytes, at least 144 for all fields; in a 128-byte inode these
// offsets belong to the next one.
void volume_builder::set_inode_extra(std::uint32_t n, std::uint16_t extra_isize, std::uint32_t ctime_extra,
                                     std::uint32_t mtime_extra, std::uint32_t atime_extra) {
    const std::uint64_t at = inode_offset(n);
    put_u16(at + 128, extra_isize);
    put_u32(at + 132, ctime_extra);
    put_u32(at + 136, mtime_extra);
    put_u32(at + 140, atime_extra);
}

namespace {

// Header and entries of an extent node at offset, room for capacity entries.
void write_node(volume_builder& b, std::uint64_t at, std::uint16_t depth, std::uint16_t capacity,
                const std::vector<builder_extent>& entries) {
    b.put_u16(at, 0xF30A);
    // The count comes from the list and is not compared with capacity, so callers must keep the
    // entries within it.
    b.put_u16(at + 2, static_cast<std::uint16_t>(entries.size()));
    b.put_u16(at + 4, capacity);
    b.put_u16(at + 6, depth);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint64_t e = at + 12 + 12 * i;
        const builder_extent& x = entries[i];
        b.put_u32(e, x.logical);
        if (depth == 0) {
            // The 48-bit block number is split differently by node kind: a leaf has the high 16
            // bits before the low 32, an index entry after them. A target of 0x100000005 is stored
            // as high 1 and low 5.
            b.put_u16(e + 4, x.length);
            b.put_u16(e + 6, static_cast<std::uint16_t>(x.target >> 32));
            b.put_u32(e + 8, static_cast<std::uint32_t>(x.target));
        } else {
            b.put_u32(e + 4, static_cast<std::uint32_t>(x.target));
            b.put_u16(e + 8, static_cast<std::uint16_t>(x.target >> 32));
        }
    }
}

}  // namespace

void volume_builder::set_extent_root(std::uint32_t n, std::uint16_t depth, const std::vector<builder_extent>& entries) {
    for (int slot = 0; slot < 15; ++slot) set_inode_block(n, slot, 0);
    // Room for 4 entries: the 12-byte header and four 12-byte entries fill exactly the 60 bytes of
    // i_block.
    write_node(*this, inode_offset(n) + 40, depth, 4, entries);
    set_inode_flags(n, 0x80000);
}

void volume_builder::write_extent_node(std::uint32_t block, std::uint16_t depth,
                                       const std::vector<builder_extent>& entries) {
    // With 1024-byte blocks this gives 84 entries, (1024 - 12) / 12 rounded down.
    write_node(*this, block_offset(block), depth, static_cast<std::uint16_t>((block_size_ - 12) / 12), entries);
}

std::uint32_t volume_builder::add_extent_file(const std::string& content) {
    const std::uint32_t n = new_inode();
    set_inode(n, 0100644, static_cast<std::uint32_t>(content.size()));
    const auto count = static_cast<std::uint16_t>((content.size() + block_size_ - 1) / block_size_);
    if (count == 0) {
        // An empty file still needs a root header, since the extents flag makes a reader look for
        // one in i_block.
        set_extent_root(n, 0, {});
        return n;
    }
    const std::uint32_t first = allocate_blocks(count);
    put_bytes(block_offset(first), content);
    set_extent_root(n, 0, {{0, count, first}});
    return n;
}

// Leaves mode and size to set_inode. The value starts 188 bytes into the inode, so a 256-byte
// inode has room for 68 bytes of it, or 128 bytes of content in all.
void volume_builder::set_inline(std::uint32_t n, const std::string& content) {
    const std::uint64_t at = inode_offset(n);
    for (int slot = 0; slot < 15; ++slot) set_inode_block(n, slot, 0);
    put_bytes(at + 40, content.substr(0, 60));
    // Also zeroes the extra time fields, so a test that wants them must set them after this call.
    set_inode_extra(n, 32);
    // The in-inode attribute area after the extra fields: magic, one entry
    // "data" in the system index, its value after the entries' end marker.
    const std::uint64_t area = at + 128 + 32;
    const std::string rest = content.size() > 60 ? content.substr(60) : std::string();
    put_u32(area, 0xEA020000);
    const std::uint64_t entry = area + 4;
    // Counted from the first entry, not from the magic before it, so the value lies at entry + 24.
    const std::uint16_t value_offset = 16 + 4 + 4;  // the entry with its name, then the end marker
    put_u8(entry, 4);
    put_u8(entry + 1, 7);
    put_u16(entry + 2, value_offset);
    put_u32(entry + 4, 0);
    put_u32(entry + 8, static_cast<std::uint32_t>(rest.size()));
    put_bytes(entry + 16, "data");
    // A zero word ends the entry list; without it a reader could take the value's bytes for
    // another entry.
    put_u32(entry + 20, 0);
    put_bytes(entry + value_offset, rest);
    set_inode_flags(n, 0x10000000);
}

// at() throws std::out_of_range past the image's end. A wider write that crosses the end has by
// then stored its earlier bytes.
void volume_builder::put_u8(std::uint64_t offset, std::uint8_t v) { image_.at(offset) = v; }

void volume_builder::put_u16(std::uint64_t offset, std::uint16_t v) {
    put_u8(offset, static_cast<std::uint8_t>(v));
    put_u8(offset + 1, static_cast<std::uint8_t>(v >> 8));
}

void volume_builder::put_u32(std::uint64_t offset, std::uint32_t v) {
    put_u16(offset, static_cast<std::uint16_t>(v));
    put_u16(offset + 2, static_cast<std::uint16_t>(v >> 16));
}

void volume_builder::put_bytes(std::uint64_t offset, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) put_u8(offset + i, static_cast<std::uint8_t>(bytes[i]));
}

// Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more does not
// overflow a signed int.
std::uint32_t volume_builder::get_u32(std::uint64_t offset) const {
    return std::uint32_t{image_.at(offset)} | std::uint32_t{image_.at(offset + 1)} << 8 |
           std::uint32_t{image_.at(offset + 2)} << 16 | std::uint32_t{image_.at(offset + 3)} << 24;
}
