// file_data: regular file bytes, holes and unwritten extents as zeros.
#include "xfs/file_data.h"

#include <algorithm>
#include <cstring>

#include "xfs/block_check.h"
#include "xfs/mapped_blocks.h"
#include "xfs/metadata_reader.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

namespace {
// One read of the device at most this large, so that a big extent is not one allocation.
constexpr std::uint64_t max_read = 1u << 20;
}  // namespace

// Leaves the object in one of two states: inline, with the bytes copied out of the fork, or
// mapped, with extents_ filled. read() and data_ranges() choose their path by is_inline_ and
// change no member.
file_data::file_data(const xfs_superblock& sb, metadata_reader& reader, const xfs_inode& file)
    : sb_(sb), reader_(reader), size_(file.size), inode_(file.number) {
    // Tested before the extents are loaded, because block numbers of such a file do not count from
    // the start of the data device.
    if (file.realtime)
        throw xfs_error("XFS inode " + std::to_string(file.number) +
                        ": the file lies on the realtime device, which is not supported");
    if (file.format == fork_format::local) {
        // Must come before the copy below, which would otherwise run past the end of data_fork.
        // The fork may be longer than the file, so only size bytes are taken.
        if (file.size > file.data_fork.size())
            throw xfs_error(structure_damage("inline data", file.number, -1, "size past the inode"));
        inline_bytes_.assign(file.data_fork.begin(), file.data_fork.begin() + static_cast<std::ptrdiff_t>(file.size));
        is_inline_ = true;
        return;
    }
    if (file.format != fork_format::extents && file.format != fork_format::btree)
        throw xfs_error(structure_damage("file", file.number, -1, "data fork format not valid"));
    extents_ = read_extent_map(sb, reader, file);
}

// Each pass of the loop serves one stretch, either zeros or a piece of a single extent, and moves
// done forward, so a read may cross many extents and holes.
std::size_t file_data::read(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) const {
    // Also keeps size_ - offset below from wrapping around.
    if (offset >= size_) return 0;
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    if (is_inline_) {
        std::memcpy(buffer, inline_bytes_.data() + offset, length);
        return length;
    }
    const unsigned log = sb_.block_log;
    std::size_t done = 0;
    while (done < length) {
        std::uint64_t at = offset + done;
        std::uint64_t block = at >> log;
        std::uint64_t left = length - done;
        // Finds the first extent that starts after block; the one before it is the only one that
        // can hold block. This relies on extents_ being in file order without overlap.
        auto next = std::upper_bound(extents_.begin(), extents_.end(), block,
                                     [](std::uint64_t v, const xfs_extent& e) { return v < e.file_block; });
        const xfs_extent* e = next == extents_.begin() ? nullptr : &*(next - 1);
        if (!e || block >= e->file_block + e->count || e->unwritten) {
            // Zeros up to the next written extent.
            std::uint64_t stop = next == extents_.end() ? UINT64_MAX : (next->file_block << log);
            // An unwritten extent ends the zeros at its own end, and the next pass looks up what
            // follows. With 4096-byte blocks and a first extent at file block 2, a read at 0
            // instead zeros 8192 bytes up to that extent.
            if (e && e->unwritten && block < e->file_block + e->count) stop = (e->file_block + e->count) << log;
            std::uint64_t n = std::min(left, stop - at);
            std::memset(buffer + done, 0, static_cast<std::size_t>(n));
            done += static_cast<std::size_t>(n);
            continue;
        }
        std::uint64_t extent_end = (e->file_block + e->count) << log;
        std::uint64_t in_block = at & ((1ull << log) - 1);
        std::uint64_t device = static_cast<std::uint64_t>(fs_block_offset(sb_, e->fs_block + (block - e->file_block)));
        // Taking in_block off the limit keeps the rounded-up read below within max_read: from byte
        // 512 of a block, n is at most 1048064, and whole then comes to 1048576.
        std::uint64_t n = std::min({left, extent_end - at, max_read - in_block});
        if (in_block == 0 && (n & ((1ull << log) - 1)) == 0) {
            reader_.read_into(static_cast<std::int64_t>(device), static_cast<std::uint32_t>(n), buffer + done);
        } else {
            // A piece of a block at the start or the end of the range.
            std::uint64_t whole = (in_block + n + (1ull << log) - 1) & ~((1ull << log) - 1);
            // The device is read in whole blocks, which may be more than the caller's buffer can
            // take. With 4096-byte blocks, 100 bytes at offset 5000 give in_block 904 and whole
            // 4096, and bytes 904 to 1003 are copied out.
            std::vector<std::uint8_t> bounce(static_cast<std::size_t>(whole));
            reader_.read_into(static_cast<std::int64_t>(device), static_cast<std::uint32_t>(whole), bounce.data());
            std::memcpy(buffer + done, bounce.data() + in_block, static_cast<std::size_t>(n));
        }
        done += static_cast<std::size_t>(n);
    }
    return length;
}

std::vector<byte_range> file_data::data_ranges() const {
    std::vector<byte_range> out;
    if (is_inline_) {
        if (size_) out.push_back({0, size_});
        return out;
    }
    for (const xfs_extent& e : extents_) {
        if (e.unwritten) continue;
        std::uint64_t begin = e.file_block << sb_.block_log;
        // Extents are in file order, so once one starts at or past the size, so do the rest;
        // blocks can be allocated beyond the end of a file.
        if (begin >= size_) break;
        std::uint64_t end = std::min(size_, (e.file_block + e.count) << sb_.block_log);
        // Joins by file offset alone, wherever the blocks lie on the device. With 4096-byte blocks
        // and size 10000, extents over blocks 0-1 and 2-3 become one range of length 10000.
        if (!out.empty() && out.back().offset + out.back().length == begin)
            out.back().length = end - out.back().offset;
        else
            out.push_back({begin, end - begin});
    }
    return out;
}
