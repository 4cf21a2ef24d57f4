// directory_entries: short-form and data-block directory records.
#include "xfs/directory_entries.h"

#include "xfs/big_endian.h"
#include "xfs/block_check.h"
#include "xfs/inode_core.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

namespace {

// An entry begins with its 8-byte inode number, so these two bytes in the same place mark unused
// space instead.
constexpr std::uint16_t free_tag = 0xffff;

bool is_dot_or_dotdot(const std::string& name) { return name == "." || name == ".."; }

// The records start right after this header, so no record offset is ever below it.
std::size_t data_header_size(const xfs_superblock& sb) { return sb.has_crc ? 64 : 16; }

// Inode number, name length, name, optional type and a two-byte tag, rounded up to eight. A
// five-letter name with a type takes 17 bytes and so 24; without a type it takes exactly 16.
std::size_t entry_size(const xfs_superblock& sb, std::size_t name_length) {
    return (8 + 1 + name_length + (sb.has_ftype ? 1 : 0) + 2 + 7) & ~std::size_t{7};
}

}  // namespace

// Walks the packed entries behind a small header: entry count, wide count, parent inode. The
// entries have no fixed size, so each is checked against the end before the next can be found.
std::vector<xfs_dir_entry> short_form_entries(const xfs_superblock& sb, const xfs_inode& dir, std::uint64_t& parent) {
    auto fail = [&](const char* what) { throw xfs_error(structure_damage("short-form directory", dir.number, -1, what)); };
    const std::vector<std::uint8_t>& fork = dir.data_fork;
    // Six bytes are the smallest header: two counts and a four-byte parent. Only dir.size bytes of
    // the fork are in use.
    if (dir.size < 6 || dir.size > fork.size()) fail("size does not fit in the inode");
    const std::uint8_t* p = fork.data();
    const std::uint8_t* end = p + dir.size;
    std::size_t count = p[0];
    // One nonzero wide count makes every inode number here eight bytes, the parent's included.
    std::size_t inode_bytes = p[1] ? 8 : 4;
    if (p[1] && p[1] != count) fail("wide entry count not valid");
    auto read_inode = [&](const std::uint8_t* at) { return inode_bytes == 8 ? load_be64(at) : load_be32(at); };
    // A wide header needs ten bytes, so a size of 6 to 9 passes the first test and is caught here.
    if (2 + inode_bytes > dir.size) fail("header cut short");
    parent = read_inode(p + 2);
    p += 2 + inode_bytes;
    std::vector<xfs_dir_entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        if (end - p < 3) fail("entry past its end");
        std::size_t name_length = p[0];
        // A five-letter name with a type and a narrow inode number takes 3 + 5 + 1 + 4 = 13 bytes.
        std::size_t size = 3 + name_length + (sb.has_ftype ? 1 : 0) + inode_bytes;
        if (name_length == 0 || static_cast<std::size_t>(end - p) < size) fail("entry past its end");
        xfs_dir_entry e;
        e.address = load_be16(p + 1);
        e.name.assign(reinterpret_cast<const char*>(p + 3), name_length);
        if (sb.has_ftype) e.file_type = p[3 + name_length];
        e.inode = read_inode(p + 3 + name_length + (sb.has_ftype ? 1 : 0));
        // "." and ".." count as damage here because the short form does not store them; data
        // blocks do, and there they are merely skipped.
        if (e.name.find('/') != std::string::npos || e.name.find('\0') != std::string::npos || is_dot_or_dotdot(e.name))
            fail("a name not valid");
        entries.push_back(std::move(e));
        p += size;
    }
    return entries;
}

std::size_t data_area_end(const xfs_superblock& sb, const std::uint8_t* block, std::size_t length, bool block_form,
                          std::uint64_t owner, std::int64_t byte_offset) {
    if (!block_form) return length;
    // The block's last eight bytes begin with the count of hash entries, which lie just before
    // them. In a 4096-byte block ten entries put the end at 4096 - 8 - 80 = 4008. The 64-bit count
    // keeps the product from wrapping.
    std::uint64_t count = load_be32(block + length - 8);
    std::uint64_t room = length - 8 - data_header_size(sb);
    if (count * 8 > room)
        throw xfs_error(structure_damage(directory_block_form.structure, owner, byte_offset, "hash tail too long"));
    return length - 8 - static_cast<std::size_t>(count) * 8;
}

// Returns false rather than throwing, so that each caller can word the damage its own way. The
// address in out is left for the caller to set.
bool entry_at(const xfs_superblock& sb, const std::uint8_t* block, std::size_t end, std::size_t at, xfs_dir_entry& out) {
    // Twelve bytes are the least an entry needs: inode number, length, one name byte and the tag.
    if (at < data_header_size(sb) || at + 12 > end || load_be16(block + at) == free_tag) return false;
    std::size_t name_length = block[at + 8];
    std::size_t size = entry_size(sb, name_length);
    // A record ends in a tag that repeats its own offset: one at 608 of 24 bytes must hold 608 at
    // byte 630. This shows that at is a record's start and not the middle of one.
    if (name_length == 0 || at + size > end || load_be16(block + at + size - 2) != at) return false;
    out.inode = load_be64(block + at);
    out.name.assign(reinterpret_cast<const char*>(block + at + 9), name_length);
    out.file_type = sb.has_ftype ? block[at + 9 + name_length] : 0;
    return true;
}

// Steps from record to record until end, which must come from data_area_end so that hash entries
// are not taken for records. Entries appended before a throw stay in out.
void data_block_entries(const xfs_superblock& sb, const std::uint8_t* block, std::size_t end,
                        std::uint64_t directory_offset, std::uint64_t owner, std::int64_t byte_offset,
                        std::vector<xfs_dir_entry>& out) {
    const char* structure = directory_data_block.structure;
    auto fail = [&](std::size_t at, const std::string& what) {
        throw xfs_error(structure_damage(structure, owner, byte_offset, "record at " + std::to_string(at) + ": " + what));
    };
    std::size_t at = data_header_size(sb);
    while (at < end) {
        if (end - at < 8) fail(at, "cut short");
        if (load_be16(block + at) == free_tag) {
            std::size_t length = load_be16(block + at + 2);
            // A length of zero would keep the walk in place for good, and one not a multiple of
            // eight would misalign all later records.
            if (length < 8 || length % 8 || length > end - at) fail(at, "free space length not valid");
            if (load_be16(block + at + length - 2) != at) fail(at, "free space tag not valid");
            at += length;
            continue;
        }
        xfs_dir_entry e;
        if (!entry_at(sb, block, end, at, e)) fail(at, "entry not valid");
        if (e.name.find('/') != std::string::npos || e.name.find('\0') != std::string::npos) fail(at, "a name not valid");
        // Measured now, because the push_back below moves the name away.
        std::size_t size = entry_size(sb, e.name.size());
        e.address = directory_offset + at;
        if (!is_dot_or_dotdot(e.name)) out.push_back(std::move(e));
        at += size;
    }
}
