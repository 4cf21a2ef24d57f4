// directory_checksum: the checksum of each block of a directory, checked as a
// walk reads it: leaf blocks by their tail record, the index nodes of a hashed
// directory by their dx tail.
#pragma once
#include <cstdint>

class ext2_volume;
class ext2_file_reader;

class directory_block_checker {
public:
    // For the directory the reader has open; checks nothing on a volume
    // without metadata checksums, nor in a directory kept inline.
    directory_block_checker(const ext2_volume& volume, const ext2_file_reader& reader);

    bool active() const noexcept { return active_; }

    // Block logical of the directory (block size bytes); throws
    // ext2fs::ext2fs_error naming the inode and the block when it fails.
    void check(std::uint32_t logical, const std::uint8_t* block) const;

    // A last block the size cuts short leaves no room for the tail; throws
    // for it when checking.
    void check_partial(std::uint32_t logical, std::uint64_t size) const;

private:
    bool active_ = false;
    bool hashed_ = false;
    std::uint32_t inode_number_ = 0;
    std::uint32_t seed_ = 0;
    std::uint32_t block_size_ = 0;
};
