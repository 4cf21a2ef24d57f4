#include "ext2/ext2_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "disk/ext2fs_error.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

namespace {

// Bound on one coalesced device read of contiguous data blocks.
constexpr std::uint64_t max_run_bytes = 64u << 20;

}  // namespace

ext2_file_reader::ext2_file_reader(ext2_volume& volume, block_caching caching)
    : volume_(volume), caching_(caching), data_buffer_(volume.block_size()), map_(volume) {}

ext2_file_reader::~ext2_file_reader() = default;

bool ext2_file_reader::open(std::uint32_t n) {
    if (n == 0) n = volume_.root_inode();
    inode_image image{};
    if (!volume_.read_inode(n, image.data()))
        throw ext2fs::ext2fs_error("Can't read inode " + std::to_string(n));
    inode_ = image;
    inode_number_ = n;
    size_ = inode_size(inode_);
    map_.assign(inode_);
    return true;
}

bool ext2_file_reader::is_directory() const { return inode_is_directory(inode_); }

void ext2_file_reader::read(std::uint64_t position, std::uint64_t count, void* destination) {
    if (position >= size_ || count == 0) return;
    const std::uint64_t n = std::min(count, size_ - position);
    const std::uint32_t block_size = volume_.block_size();
    // position is below a 32-bit size, so the logical block fits 32 bits.
    const auto logical = static_cast<std::uint32_t>(position / block_size);
    const auto first_offset = static_cast<std::uint32_t>(position % block_size);
    auto* out = static_cast<std::uint8_t*>(destination);
    if (caching_ == block_caching::on)
        read_cached(logical, first_offset, n, out);
    else
        read_uncached(logical, first_offset, n, out);
}

void ext2_file_reader::fail_read(std::uint32_t first, std::uint32_t count) const {
    std::string blocks = count == 1 ? "block " + std::to_string(first)
                                    : "blocks " + std::to_string(first) + " to " +
                                          std::to_string(first + count - 1);
    throw ext2fs::ext2fs_error("Can't read " + blocks + " of inode " + std::to_string(inode_number_));
}

void ext2_file_reader::read_one_block(std::uint32_t b, block_caching caching) {
    if (!volume_.read_block(b, data_buffer_.data(), volume_.block_size(), caching)) fail_read(b, 1);
}

void ext2_file_reader::read_cached(std::uint32_t logical, std::uint32_t first_offset, std::uint64_t n,
                                   std::uint8_t* out) {
    const std::uint32_t block_size = volume_.block_size();
    std::uint64_t copied = 0;
    std::uint32_t f = first_offset;
    for (std::uint32_t l = logical; copied < n; ++l, f = 0) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(block_size - f, n - copied));
        const std::uint32_t b = map_.map_block(l);
        if (b == 0) {
            std::memset(out + copied, 0, chunk);
        } else if (chunk == block_size) {
            if (!volume_.read_block(b, out + copied, block_size, block_caching::on)) fail_read(b, 1);
        } else {
            read_one_block(b, block_caching::on);
            std::memcpy(out + copied, data_buffer_.data() + f, chunk);
        }
        copied += chunk;
    }
}

// Whole blocks that lie one after another on the device are read with one
// device read straight into the destination.
void ext2_file_reader::read_uncached(std::uint32_t logical, std::uint32_t first_offset, std::uint64_t n,
                                     std::uint8_t* out) {
    const std::uint32_t block_size = volume_.block_size();
    const std::uint32_t max_run_blocks = static_cast<std::uint32_t>(max_run_bytes / block_size);
    std::uint32_t run_first = 0;
    std::uint32_t run_count = 0;
    std::uint8_t* run_out = nullptr;
    auto flush = [&] {
        if (run_count == 0) return;
        if (!volume_.read_block_run(run_first, run_count, run_out)) fail_read(run_first, run_count);
        run_count = 0;
    };

    std::uint64_t copied = 0;
    std::uint32_t f = first_offset;
    for (std::uint32_t l = logical; copied < n; ++l, f = 0) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(block_size - f, n - copied));
        const std::uint32_t b = map_.map_block(l);
        if (b != 0 && chunk == block_size) {
            if (b >= volume_.blocks_count()) {
                flush();
                volume_.check_block(b);
            }
            const bool extends = run_count > 0 && run_count < max_run_blocks &&
                                 std::uint64_t{run_first} + run_count == b;
            if (!extends) {
                flush();
                run_first = b;
                run_out = out + copied;
            }
            ++run_count;
        } else {
            flush();
            if (b == 0) {
                std::memset(out + copied, 0, chunk);
            } else {
                read_one_block(b, block_caching::off);
                std::memcpy(out + copied, data_buffer_.data() + f, chunk);
            }
        }
        copied += chunk;
    }
    flush();
}
