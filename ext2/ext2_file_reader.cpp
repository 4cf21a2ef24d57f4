/*
 * Turns byte ranges of one opened inode into memory copies, zero fills and device reads. open
 * loads the inode record, chooses the content layout and only then replaces the reader's state,
 * which read and find_hole work from. read cuts the request to the size, serves inline content
 * from memory and sends the rest to a cached or an uncached block loop. Both loops ask map_block
 * where each logical block lies, with block 0 meaning zeros. They share the one-block data_buffer_
 * for partial blocks, so two reads on the same reader must not overlap.
 */
#include "ext2/ext2_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/ext2fs_error.h"
#include "base/little_endian.h"
#include "ext2/ext2_volume.h"
#include "ext2/inline_data.h"
#include "ext2/inode_fields.h"

namespace {

// Bound on one coalesced device read of contiguous data blocks.
constexpr std::uint64_t max_run_bytes = 64u << 20;

// What open gathers before it touches the reader, so that a failure halfway leaves no mixed state.
// The defaults describe a classic volume: a block map and nothing else.
struct modern_content {
    content_layout layout = content_layout::block_map;
    std::unique_ptr<extent_map> extents;
    std::vector<std::uint8_t> inline_bytes;
    std::uint64_t capacity = 0;  // the most bytes the layout can hold
    bool inline_value_found = false;
};

// i_block, then the system.data value: the content of an inline inode.
std::vector<std::uint8_t> inline_bytes_of(inode_number n, const std::vector<std::uint8_t>& record, bool& found) {
    // A record too short to have the field counts as having no extra area.
    const std::uint16_t extra_isize =
        record.size() > inode_extra_isize_offset ? load_le16(record.data() + inode_extra_isize_offset) : 0;
    inline_value value;
    const inline_damage damage =
        find_inline_value(record.data(), static_cast<std::uint32_t>(record.size()), extra_isize, value);
    if (damage != inline_damage::none)
        throw ext2fs::ext2fs_error("Damaged inline data of inode " + to_string(n) + ": " + inline_damage_text(damage));
    // The order is the content's order: the bytes in i_block come first and the attribute value
    // continues them. With ext4's 60 bytes there, a 40-byte value makes 100 bytes of content.
    std::vector<std::uint8_t> bytes(record.begin() + inode_field::block,
                                    record.begin() + inode_field::block + inline_block_bytes);
    bytes.insert(bytes.end(), record.begin() + value.offset, record.begin() + value.offset + value.size);
    found = value.found;
    return bytes;
}

// The layout a modern volume reads the inode through, and how much it can hold.
modern_content modern_content_of(ext2_volume& volume, inode_number n, const std::vector<std::uint8_t>& record,
                                 const inode_image& image) {
    modern_content content;
    const std::uint64_t block_size = volume.block_size();
    // Logical block numbers have 32 bits, so 4096-byte blocks reach 16 TiB.
    const std::uint64_t logical_reach = (std::uint64_t{1} << 32) * block_size;
    const std::uint32_t flags = inode_flags(image);
    if (flags & inode_flag::inline_data) {
        content.layout = content_layout::inline_data;
        bool found = false;
        content.inline_bytes = inline_bytes_of(n, record, found);
        // A file with its system.data attribute reads on past it as a hole, as
        // Linux reads it (mke2fs -d stores a file of holes so); a folder's
        // records must all be there.
        content.capacity = found && inode_is_regular(image) ? logical_reach : content.inline_bytes.size();
    } else if (flags & inode_flag::extents) {
        content.layout = content_layout::extents;
        content.extents = std::make_unique<extent_map>(volume, n, image);
        content.capacity = logical_reach;
    } else {
        // An index block holds p block numbers of 4 bytes, and the sum is 12 direct blocks plus
        // one, two and three levels of index. With 1024-byte blocks p is 256, giving 16843020
        // blocks, about 16 GiB. With 64 KiB blocks the sum passes 32-bit block numbers, so
        // logical_reach caps it.
        const std::uint64_t p = block_size / 4;
        content.capacity = std::min(logical_reach, (12 + p + p * p + p * p * p) * block_size);
    }
    return content;
}

}  // namespace

ext2_file_reader::ext2_file_reader(ext2_volume& volume, block_caching caching)
    : volume_(volume), caching_(caching), data_buffer_(volume.block_size()), map_(volume) {}

ext2_file_reader::~ext2_file_reader() = default;

bool ext2_file_reader::open(inode_number n) {
    if (n.value == 0) n = volume_.root_inode();
    std::vector<std::uint8_t> record;
    if (!volume_.read_inode_record(n, record, caching_)) throw ext2fs::ext2fs_error("Can't read inode " + to_string(n));
    inode_image image{};
    // The image is only the start of the record; the whole record is still needed for the extra
    // fields and the inline value.
    std::memcpy(image.data(), record.data(), image.size());
    const inode_extra extra = volume_.extra_of(n, record.data());
    const std::uint64_t size = full_size(image, extra);

    modern_content content;
    // On a classic volume the layout flags are not looked at, and content keeps its block map
    // default.
    if (volume_.capabilities().content_layouts) {
        if (inode_flags(image) & inode_flag::encrypted)
            throw ext2fs::ext2fs_error("Inode " + to_string(n) +
                                       " is encrypted: its contents cannot be read without its key");
        content = modern_content_of(volume_, n, record, image);
        // Such a size would have a copy write holes without end.
        if (size > content.capacity)
            throw ext2fs::ext2fs_error(
                "Inode " + to_string(n) + " claims " + std::to_string(size) + " bytes, more than its " +
                (content.layout == content_layout::inline_data ? "inline data holds (" : "block mapping reaches (") +
                std::to_string(content.capacity) + ")");
    }
    // Members change only from here on. The checks above work on locals, so when one throws, the
    // reader still serves the inode it had before.
    inode_ = image;
    extra_ = extra;
    number_ = n;
    size_ = size;
    layout_ = content.layout;
    extents_ = std::move(content.extents);
    inline_content_ = std::move(content.inline_bytes);
    map_.assign(inode_);
    return true;
}

bool ext2_file_reader::is_directory() const { return inode_is_directory(inode_); }

// Not for inline data: map_ would take the content bytes in i_block for block numbers. block_of,
// find_hole and read each deal with that layout before they come here.
block_number ext2_file_reader::map_block(std::uint32_t logical) {
    return layout_ == content_layout::extents ? extents_->map_block(logical) : map_.map_block(logical);
}

// The result is exclusive: find_hole uses it both as the end of the hole and as the block to go on
// from.
std::uint64_t ext2_file_reader::hole_end(std::uint32_t logical, std::uint64_t limit) {
    return layout_ == content_layout::extents ? extents_->hole_end(logical, limit) : map_.hole_end(logical, limit);
}

ext2_file_reader::hole ext2_file_reader::find_hole(std::uint64_t position, std::uint64_t start_limit,
                                                   std::uint64_t min_bytes) {
    // Built before start_limit is cut to the size, so a caller can compare the result with the
    // limit it passed.
    const hole none{start_limit, start_limit};
    start_limit = std::min(start_limit, size_);
    if (position >= start_limit) return none;
    const std::uint64_t block_size = volume_.block_size();
    if (layout_ == content_layout::inline_data) {
        // The hole begins at the first block boundary at or after both the inline bytes and
        // position. With 100 inline bytes, 4096-byte blocks, a size of 10000 and position 0 it is
        // [4096, 10000). The start is compared first, which keeps the subtraction from wrapping.
        const std::uint64_t round = std::max<std::uint64_t>(inline_content_.size(), position);
        const hole past{(round + block_size - 1) / block_size * block_size, size_};
        return past.start < start_limit && past.end - past.start >= min_bytes ? past : none;
    }
    // Logical blocks are 32-bit; open bounds the size of a modern volume by what it maps.
    const std::uint64_t size_blocks = std::min<std::uint64_t>((size_ + block_size - 1) / block_size, 0x100000000u);
    // Rounded up, since a block starting just before the limit still counts: a limit of 5000 with
    // 4096-byte blocks admits blocks 0 and 1.
    const std::uint64_t last_start = std::min((start_limit + block_size - 1) / block_size, size_blocks);
    // A block that begins before position is no candidate, so position 1 starts the search at
    // block 1.
    for (std::uint64_t l = (position + block_size - 1) / block_size; l < last_start;) {
        const auto logical = static_cast<std::uint32_t>(l);
        if (map_block(logical).value != 0) {
            ++l;
            continue;
        }
        // Bounded by the size and not by last_start: a hole must start before the limit but may
        // run on past it.
        const std::uint64_t end = hole_end(logical, size_blocks);
        // The size may cut the last block short: with 4096-byte blocks and a size of 10000, a hole
        // at block 2 is [8192, 10000).
        const hole found{l * block_size, std::min(end * block_size, size_)};
        if (found.end - found.start >= min_bytes) return found;
        l = end;
    }
    return none;
}

void ext2_file_reader::read(std::uint64_t position, std::uint64_t count, void* destination) {
    // Nothing is written at or past the size and no count is returned, so a caller must compare
    // with size() to know how much was filled.
    if (position >= size_ || count == 0) return;
    const std::uint64_t n = std::min(count, size_ - position);
    auto* out = static_cast<std::uint8_t*>(destination);
    if (layout_ == content_layout::inline_data) {
        // Past the inline bytes a file is a hole.
        const std::uint64_t held = inline_content_.size();
        // A request may straddle the end of the inline bytes: with 100 held, 200 bytes from
        // position 60 become 40 copied and 160 zeros.
        const std::uint64_t from_inline = position < held ? std::min(n, held - position) : 0;
        // Beyond the held bytes, data() + position would point outside the vector, so it is not
        // even formed.
        if (from_inline != 0)
            std::memcpy(out, inline_content_.data() + position, static_cast<std::size_t>(from_inline));
        std::memset(out + from_inline, 0, static_cast<std::size_t>(n - from_inline));
        return;
    }
    const std::uint32_t block_size = volume_.block_size();
    const std::uint64_t first_block = position / block_size;
    // open bounds a modern size by what the layout maps; a classic one is 32-bit.
    if (first_block + (n + block_size - 1) / block_size > 0xFFFFFFFFu)
        throw ext2fs::ext2fs_error("Reading inode " + to_string(number_) + " at byte " + std::to_string(position) +
                                   " goes beyond logical block 4294967295");
    // The check above keeps this cast, and the loops' 32-bit block counters, from wrapping.
    const auto logical = static_cast<std::uint32_t>(first_block);
    const auto first_offset = static_cast<std::uint32_t>(position % block_size);
    if (caching_ == block_caching::on)
        read_cached(logical, first_offset, n, out);
    else
        read_uncached(logical, first_offset, n, out);
}

void ext2_file_reader::fail_read(block_number first, std::uint64_t count) const {
    // A failed run is named as a whole, since the device read does not tell which block failed: 3
    // blocks from 100 read "blocks 100 to 102".
    std::string blocks = count == 1 ? "block " + to_string(first)
                                    : "blocks " + to_string(first) + " to " + std::to_string(first.value + count - 1);
    throw ext2fs::ext2fs_error("Can't read " + blocks + " of inode " + to_string(number_));
}

// Overwrites data_buffer_, so the caller must copy what it needs before the next call.
void ext2_file_reader::read_one_block(block_number b, block_caching caching) {
    if (!volume_.read_block(b, data_buffer_.data(), volume_.block_size(), caching)) fail_read(b, 1);
}

void ext2_file_reader::read_cached(std::uint32_t logical, std::uint32_t first_offset, std::uint64_t n,
                                   std::uint8_t* out) {
    const std::uint32_t block_size = volume_.block_size();
    std::uint64_t copied = 0;
    std::uint32_t f = first_offset;
    for (std::uint32_t l = logical; copied < n; ++l, f = 0) {
        // Only the first and last chunks can be partial. With 4096-byte blocks, 5000 bytes from
        // position 5000 start at offset 904 and split into 3192 and 1808.
        const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(block_size - f, n - copied));
        const block_number b = map_block(l);
        if (b.value == 0) {
            std::memset(out + copied, 0, chunk);
        } else if (chunk == block_size) {
            if (!volume_.read_block(b, out + copied, block_size, block_caching::on)) fail_read(b, 1);
        } else {
            // A partial block goes through the buffer, because reading it whole into out would
            // write outside the bytes asked for.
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
    // 64 MiB is 16384 blocks of 4096 bytes.
    const std::uint32_t max_run_blocks = static_cast<std::uint32_t>(max_run_bytes / block_size);
    block_number run_first;
    std::uint32_t run_count = 0;
    std::uint8_t* run_out = nullptr;
    // A run is blocks already mapped but not yet read, adjacent both on the device and in the
    // destination. It must be flushed before anything else takes the next place in the output.
    // Otherwise, with block 100, a hole, then block 101, block 101 would join the run and land
    // where the hole's zeros belong.
    auto flush = [&] {
        if (run_count == 0) return;
        if (!volume_.read_block_run(run_first, run_count, run_out)) fail_read(run_first, run_count);
        run_count = 0;
    };

    std::uint64_t copied = 0;
    std::uint32_t f = first_offset;
    // No step for l here: a run moves it by several blocks, so each branch advances it itself.
    for (std::uint32_t l = logical; copied < n; f = 0) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(block_size - f, n - copied));
        const block_number b = map_block(l);
        if (b.value != 0 && chunk == block_size) {
            // The blocks after it that an index block maps next to it, taken at once.
            std::uint32_t count = 1;
            if (layout_ == content_layout::block_map) {
                // A full chunk means at least one whole block is left, so whole - 1 cannot wrap.
                const std::uint64_t whole = (n - copied) / block_size;
                count += map_.contiguous_after(
                    l, b, static_cast<std::uint32_t>(std::min<std::uint64_t>(whole - 1, max_run_blocks - 1)));
            }
            // The pending run is read first, so the blocks before the bad one still reach the
            // destination. The subtraction below relies on b lying inside the volume.
            if (b.value >= volume_.blocks_count()) {
                flush();
                volume_.check_block(b);
            }
            // A run that leaves the volume ends at its last block; the next one fails as it did alone.
            count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, volume_.blocks_count() - b.value));
            // A run of 3 from block 100 is extended by block 103 and by no other, and only while
            // it stays within the size bound.
            const bool extends =
                run_count > 0 && run_count + count <= max_run_blocks && run_first.value + run_count == b.value;
            if (!extends) {
                flush();
                run_first = b;
                run_out = out + copied;
            }
            run_count += count;
            copied += std::uint64_t{count} * block_size;
            l += count;
            continue;
        }
        flush();
        if (b.value == 0) {
            std::memset(out + copied, 0, chunk);
        } else {
            read_one_block(b, block_caching::off);
            std::memcpy(out + copied, data_buffer_.data() + f, chunk);
        }
        copied += chunk;
        ++l;
    }
    // The loop only collects runs, so the last one is still unread when it ends.
    flush();
}
