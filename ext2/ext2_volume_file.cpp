// Readers are kept after use: opening one reads the inode and its extent root again.
#include "ext2/ext2_volume_file.h"

#include <utility>

#include "base/little_endian.h"

namespace {

// Whether the file's blocks may cover less than its size: i_blocks (512-byte
// units, index blocks included) below it. Without holes no block is looked up
// twice; a count in other units (huge files) only makes the look needless.
bool blocks_below_size(const ext2_file_reader& reader) {
    constexpr std::uint32_t blocks_offset = 28;
    return std::uint64_t{load_le32(reader.inode().data() + blocks_offset)} * 512 < reader.size();
}

}  // namespace

ext2_volume_file::ext2_volume_file(ext2_volume& volume, inode_number n, block_caching caching)
    : volume_(volume), number_(n), caching_(caching) {
    auto first = std::make_unique<ext2_file_reader>(volume_, caching_);
    first->open(n);
    size_ = first->size();
    may_have_holes_ = blocks_below_size(*first);
    idle_.push_back(std::move(first));
}

std::unique_ptr<ext2_file_reader> ext2_volume_file::take_reader() {
    {
        const std::lock_guard<std::mutex> lock(idle_mutex_);
        if (!idle_.empty()) {
            auto reader = std::move(idle_.back());
            idle_.pop_back();
            return reader;
        }
    }
    auto reader = std::make_unique<ext2_file_reader>(volume_, caching_);
    reader->open(number_);
    return reader;
}

void ext2_volume_file::give_back(std::unique_ptr<ext2_file_reader> reader) {
    const std::lock_guard<std::mutex> lock(idle_mutex_);
    idle_.push_back(std::move(reader));
}

void ext2_volume_file::read_at(std::uint64_t position, std::uint64_t count, void* destination) {
    // A reader that threw is dropped, not kept for the next read.
    auto reader = take_reader();
    reader->read(position, count, destination);
    give_back(std::move(reader));
}

byte_run ext2_volume_file::next_hole(std::uint64_t position, std::uint64_t start_limit, std::uint64_t min_bytes) {
    auto reader = take_reader();
    const auto hole = reader->find_hole(position, start_limit, min_bytes);
    give_back(std::move(reader));
    return {hole.start, hole.end};
}
