// volume_builder: a small, valid ext2 volume made in memory, one group, for tests
// that then change or damage it in one place; with wider inodes it also makes
// what modern volumes add (features, extents, inline data, extra fields).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ext2/superblock_fields.h"

struct builder_record {
    std::uint32_t inode;
    std::string name;
};

// A directory record written byte for byte, for damaged directories.
struct raw_record {
    std::uint32_t inode;
    std::uint16_t rec_len;
    std::uint8_t name_len;
    std::string name;
};

// One entry of an extent node: for a leaf the extent (length above 32768 marks
// an uninitialised one), for an index node the child block (length unused).
struct builder_extent {
    std::uint32_t logical;
    std::uint16_t length;
    std::uint64_t target;
};

class volume_builder {
public:
    // Superblock, one descriptor block, the inode table, and an empty root.
    explicit volume_builder(std::uint32_t block_size = 1024, std::uint32_t blocks = 512, std::uint32_t inodes = 64,
                            std::uint32_t inode_size = 128);

    std::uint32_t block_size() const noexcept { return block_size_; }
    std::uint32_t inode_size() const noexcept { return inode_size_; }
    std::uint32_t first_data_block() const noexcept { return block_size_ == 1024 ? 1 : 0; }
    std::uint32_t descriptor_block() const noexcept { return first_data_block() + 1; }
    std::uint32_t inode_table() const noexcept { return descriptor_block() + 1; }
    std::uint64_t inode_offset(std::uint32_t n) const;
    std::uint64_t block_offset(std::uint32_t b) const { return std::uint64_t{b} * block_size_; }

    std::uint32_t allocate_block();
    std::uint32_t allocate_blocks(std::uint32_t count);  // contiguous; the first
    std::uint32_t new_inode();                           // 11, 12, ...

    void set_inode(std::uint32_t n, std::uint16_t mode, std::uint32_t size);
    void set_inode_times(std::uint32_t n, std::int32_t atime, std::int32_t ctime, std::int32_t mtime);
    void set_inode_block(std::uint32_t n, int slot, std::uint32_t b);
    std::uint32_t inode_block(std::uint32_t n, int slot) const;

    // Makes logical block l of inode n name physical block b, allocating the
    // index blocks on the way (pointers per block = block size / 4).
    void map_logical(std::uint32_t n, std::uint32_t l, std::uint32_t b);
    std::uint32_t index_entry(std::uint32_t index_block, std::uint32_t i) const;

    // A regular file whose content fills fresh contiguous blocks; its inode number.
    std::uint32_t add_file(const std::string& content, std::uint16_t mode = 0100644);
    // Directory n with ".", ".." and the children, packed into whole blocks.
    void make_directory(std::uint32_t n, std::uint32_t parent, const std::vector<builder_record>& children);
    // Directory n whose content is these records, laid one after another from
    // the start of fresh blocks; i_size is the bytes laid unless size is given.
    void raw_directory(std::uint32_t n, const std::vector<raw_record>& records, std::int64_t size = -1);

    // Modern structures.
    void set_features(std::uint32_t compat, std::uint32_t incompat, std::uint32_t ro_compat);
    void set_inode_flags(std::uint32_t n, std::uint32_t flags);
    // i_extra_isize and the extra time fields that lie within it.
    void set_inode_extra(std::uint32_t n, std::uint16_t extra_isize, std::uint32_t ctime_extra = 0,
                         std::uint32_t mtime_extra = 0, std::uint32_t atime_extra = 0);
    // The extent tree's root in i_block (and the extents flag), or a node in a block.
    void set_extent_root(std::uint32_t n, std::uint16_t depth, const std::vector<builder_extent>& entries);
    void write_extent_node(std::uint32_t block, std::uint16_t depth, const std::vector<builder_extent>& entries);
    // A regular file of extents: its content in fresh contiguous blocks, one
    // extent; its inode number.
    std::uint32_t add_extent_file(const std::string& content);
    // Inline content: the first 60 bytes in i_block, the rest as the value of
    // system.data in the record (i_extra_isize 32); sets the inline flag.
    void set_inline(std::uint32_t n, const std::string& content);

    void put_u8(std::uint64_t offset, std::uint8_t v);
    void put_u16(std::uint64_t offset, std::uint16_t v);
    void put_u32(std::uint64_t offset, std::uint32_t v);
    void put_bytes(std::uint64_t offset, const std::string& bytes);
    std::uint32_t get_u32(std::uint64_t offset) const;
    // field: a superblock_field offset.
    void set_superblock_u32(std::uint32_t field, std::uint32_t v) { put_u32(superblock_offset + field, v); }
    void set_superblock_u16(std::uint32_t field, std::uint16_t v) { put_u16(superblock_offset + field, v); }

    const std::vector<std::uint8_t>& image() const noexcept { return image_; }

private:
    std::uint32_t block_size_;
    std::uint32_t blocks_;
    std::uint32_t inodes_;
    std::uint32_t inode_size_;
    std::uint32_t next_block_;
    std::uint32_t next_inode_ = 11;
    std::vector<std::uint8_t> image_;
};
