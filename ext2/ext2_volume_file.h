// ext2_volume_file: an inode of an ext2 volume opened for positioned reads by
// several threads: each read takes a reader of its own from a small pool.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "disk/block_caching.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/inode_number.h"
#include "volume/volume_file.h"

class ext2_volume;

class ext2_volume_file final : public volume_file {
public:
    // Opens inode n; throws as ext2_file_reader::open.
    ext2_volume_file(ext2_volume& volume, inode_number n, block_caching caching);

    std::uint64_t size() const noexcept override { return size_; }
    void read_at(std::uint64_t position, std::uint64_t count, void* destination) override;
    bool may_have_holes() const override { return may_have_holes_; }
    byte_run next_hole(std::uint64_t position, std::uint64_t start_limit, std::uint64_t min_bytes) override;

private:
    std::unique_ptr<ext2_file_reader> take_reader();
    void give_back(std::unique_ptr<ext2_file_reader> reader);

    ext2_volume& volume_;
    inode_number number_;
    block_caching caching_;
    std::uint64_t size_ = 0;
    bool may_have_holes_ = false;
    std::mutex idle_mutex_;
    std::vector<std::unique_ptr<ext2_file_reader>> idle_;
};
