/*
 * Turns a file's extent items into an ordered list once, at construction, and serves reads from
 * it. Each item is decoded and bounds-checked before it is kept, and the gaps between extents are
 * gathered with the preallocated space into the hole list. A read clears the buffer, then copies
 * in the part each overlapping extent gives; data on disk goes through the sector-by-sector
 * checksum test, compressed or not. After construction only the last checksum item and the last
 * decompressed extent change, both under the mutex.
 */
#include "btrfs/btrfs_file.h"

#include <algorithm>
#include <cstring>

#include "btrfs/btrfs_error.h"

namespace btrfs {

namespace {

constexpr std::uint32_t extent_header = 21;
constexpr std::uint32_t regular_extent_size = 53;
// Bounds both the packed and the unpacked size, and so what one read of a compressed extent
// allocates.
constexpr std::uint64_t max_compressed_extent = 128 * 1024;
constexpr std::uint64_t read_piece = 1024 * 1024;

[[noreturn]] void damaged(const char* what) {
    throw btrfs_error(std::string("the file's extents are damaged (") + what + ")");
}

file_extent decode_extent(std::uint64_t file_offset, const std::uint8_t* p, std::uint32_t size,
                          std::uint32_t sectorsize, std::uint32_t nodesize) {
    if (size < extent_header) damaged("cut short");
    file_extent e;
    e.file_offset = file_offset;
    e.ram_bytes = load_le64(p + 8);
    if (p[16] > 3) damaged("unknown compression");
    e.compressed = static_cast<compression>(p[16]);
    if (p[17] != 0 || load_le16(p + 18) != 0) damaged("encrypted or encoded");
    e.type = p[20];
    if (e.type == 0) {
        // Checked before the resize below, so a damaged ram_bytes cannot ask for a huge buffer.
        if (e.ram_bytes > std::max(sectorsize, nodesize)) damaged("inline data too large");
        e.length = e.ram_bytes;
        e.inline_data.resize(e.ram_bytes);
        // Only uncompressed data must fill the item exactly; the packed length of compressed data
        // differs from ram_bytes.
        if (e.compressed == compression::none && size - extent_header != e.ram_bytes) damaged("inline size");
        if (!decompress(e.compressed, p + extent_header, size - extent_header, e.inline_data, sectorsize))
            throw btrfs_error("the file's inline data cannot be decompressed");
        return e;
    }
    if (e.type > 2 || size < regular_extent_size) damaged("unknown extent type");
    e.disk_bytenr = load_le64(p + 21);
    e.disk_num_bytes = load_le64(p + 29);
    e.offset = load_le64(p + 37);
    e.length = load_le64(p + 45);
    // Returned ahead of the bounds checks, which compare against a disk extent that a hole does
    // not have.
    if (e.disk_bytenr == 0) return e;  // a hole
    // The first test catches a sum that wraps past 64 bits.
    if (e.disk_bytenr + e.disk_num_bytes < e.disk_bytenr || e.disk_bytenr % sectorsize != 0)
        damaged("bad disk address");
    if (e.compressed != compression::none) {
        // In a compressed extent, offset and length count unpacked bytes, so ram_bytes is the
        // limit. With ram_bytes 131072 and offset 4096, length may be at most 126976. Testing
        // offset first keeps the subtraction from wrapping.
        if (e.type != 1 || e.ram_bytes > max_compressed_extent || e.disk_num_bytes > max_compressed_extent ||
            e.offset > e.ram_bytes || e.length > e.ram_bytes - e.offset)
            damaged("compressed extent bounds");
    } else if (e.offset > e.disk_num_bytes || e.length > e.disk_num_bytes - e.offset) {
        damaged("extent bounds");
    }
    return e;
}

}  // namespace

// The volume is kept by reference and must outlive the file. Checksums are skipped for the whole
// file when its inode carries nodatasum.
btrfs_file::btrfs_file(const btrfs_volume& volume, inode_ref ref, const inode_info& info)
    : volume_(volume), size_(info.size), checked_(!(info.flags & inode_flag::nodatasum)) {
    const superblock& super = volume.super();
    std::uint64_t end = 0;
    volume.trees().visit(volume.subvolume_root(ref.tree), key{ref.inode, item::extent_data, 0},
                         key{ref.inode, item::extent_data, ~0ull},
                         [&](const key& k, const std::uint8_t* data, std::uint32_t size) {
                             // Extents that start at or past the file's end give no readable byte,
                             // so the walk stops there.
                             if (k.offset >= size_) return false;
                             file_extent e = decode_extent(k.offset, data, size, super.sectorsize, super.nodesize);
                             // The second test catches an end that wraps. Extents that are in
                             // order and apart are what the binary search in read() relies on.
                             if (k.offset < end || k.offset + e.length < k.offset) damaged("overlapping extents");
                             end = k.offset + e.length;
                             if (e.length > 0) extents_.push_back(std::move(e));
                             return true;
                         });
    // The end of the file range handled so far; whatever lies between it and the next extent is a
    // gap.
    std::uint64_t covered = 0;
    // Joins a run to the one before when they meet: a gap [4096, 8192) followed by preallocated
    // [8192, 16384) becomes [4096, 16384). Empty runs are dropped, so callers need not test for
    // them.
    auto add_hole = [&](std::uint64_t start, std::uint64_t end) {
        if (start >= end) return;
        if (!holes_.empty() && holes_.back().second == start)
            holes_.back().second = end;
        else
            holes_.emplace_back(start, end);
    };
    for (const file_extent& e : extents_) {
        std::uint64_t end = std::min(size_, e.file_offset + e.length);
        add_hole(covered, e.file_offset);
        // The type is tested along with the address because inline extents also have disk_bytenr
        // 0, yet they do hold data.
        if (e.type == 2 || (e.type == 1 && e.disk_bytenr == 0)) add_hole(e.file_offset, end);
        covered = end;
    }
    add_hole(covered, size_);
}

// Looking for a single run is enough, since runs that meet were joined by the constructor.
bool btrfs_file::is_hole(std::uint64_t offset, std::uint64_t length) const {
    for (auto& [start, end] : holes_)
        if (start <= offset && offset + length <= end) return true;
    return false;
}

void btrfs_file::read(std::uint64_t offset, void* buffer, std::uint64_t length) {
    if (length == 0) return;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Clearing everything first covers holes, gaps and the tail past the end. In a file of 10000
    // bytes, reading 4096 at 8192 gives 1808 bytes of data and 2288 zeros.
    std::memset(out, 0, length);
    if (offset >= size_) return;
    length = std::min(length, size_ - offset);
    std::uint64_t end = offset + length;
    // The first extent that ends after offset. With extents [0, 4096) and [8192, 12288), offset
    // 4096 finds the second, and the bytes before 8192 stay zero.
    auto first = std::upper_bound(extents_.begin(), extents_.end(), offset,
                                  [](std::uint64_t at, const file_extent& e) { return at < e.file_offset + e.length; });
    for (auto it = first; it != extents_.end() && it->file_offset < end; ++it) {
        std::uint64_t from = std::max(offset, it->file_offset);
        std::uint64_t to = std::min(end, it->file_offset + it->length);
        read_plain(*it, from, out + (from - offset), to - from);
    }
}

void btrfs_file::read_plain(const file_extent& e, std::uint64_t from, std::uint8_t* out, std::uint64_t length) {
    std::uint64_t within = from - e.file_offset;
    // Inline must be tested first: its disk_bytenr is 0 as well and would pass for a hole below.
    if (e.type == 0) {
        std::memcpy(out, e.inline_data.data() + within, length);
    } else if (e.type == 2 || e.disk_bytenr == 0) {
        // preallocated or a hole: zeros, already there
    } else if (e.compressed != compression::none) {
        // Compressed data cannot be entered midway, so the whole extent is unpacked and offset
        // then counts into the result.
        std::vector<std::uint8_t> plain = plain_extent(e);
        std::memcpy(out, plain.data() + e.offset + within, length);
    } else {
        read_checked(e.disk_bytenr + e.offset + within, out, length);
    }
}

// Keeps the last unpacked extent, so that successive small reads do not unpack it again. The mutex
// is released while reading because read_checked takes it again through stored_checksums, and
// std::mutex is not recursive. Two threads may therefore unpack the same extent at once; the later
// one's copy stays.
std::vector<std::uint8_t> btrfs_file::plain_extent(const file_extent& e) {
    {
        std::lock_guard lock(mutex_);
        if (cached_bytenr_ == e.disk_bytenr && cached_plain_.size() == e.ram_bytes) return cached_plain_;
    }
    std::vector<std::uint8_t> packed(e.disk_num_bytes);
    read_checked(e.disk_bytenr, packed.data(), packed.size());
    std::vector<std::uint8_t> plain(e.ram_bytes);
    if (!decompress(e.compressed, packed.data(), packed.size(), plain, volume_.super().sectorsize))
        throw btrfs_error("the file's compressed data cannot be decompressed");
    std::lock_guard lock(mutex_);
    cached_bytenr_ = e.disk_bytenr;
    cached_plain_ = plain;
    return plain;
}

void btrfs_file::read_checked(std::uint64_t logical, std::uint8_t* out, std::uint64_t length) {
    const std::uint32_t sector = volume_.super().sectorsize;
    const std::uint32_t csum_size = checksum_size(volume_.super().csum);
    const logical_reader& reader = volume_.logical();
    std::vector<std::uint8_t> piece;
    while (length > 0) {
        // Checksums cover whole sectors, so the range is widened to sector bounds. With 4096-byte
        // sectors, 100 bytes at 5000 read [4096, 8192), and skip below is 904. Longer ranges go in
        // pieces of at most read_piece.
        std::uint64_t begin = logical / sector * sector;
        std::uint64_t end = std::min((logical + length + sector - 1) / sector * sector, begin + read_piece);
        piece.resize(end - begin);
        int copies = reader.copies(begin);
        // The whole piece is tried from the first copy in one read; other copies are consulted
        // only for sectors that need them.
        bool whole = copies > 0 && reader.read(begin, piece.data(), piece.size(), 0);
        std::uint64_t sectors = piece.size() / sector;
        std::vector<std::uint8_t> sums;
        if (checked_) sums = stored_checksums(begin, sectors);
        for (std::uint64_t s = 0; s < sectors; ++s) {
            std::uint8_t* bytes = piece.data() + s * sector;
            auto good = [&] { return !checked_ || checksum_matches(volume_.super().csum, bytes, sector, sums.data() + s * csum_size); };
            if (whole && good()) continue;
            bool mended = false;
            // After a successful read of the piece, copy 0 is known to hold a bad sector, so the
            // search starts at copy 1. After a failed one, copy 0 is tried again, since perhaps
            // only part of the piece was unreadable.
            for (int mirror = whole ? 1 : 0; mirror < copies && !mended; ++mirror)
                mended = reader.read(begin + s * sector, bytes, sector, mirror) && good();
            if (!mended)
                throw btrfs_error(checked_ ? "the file's data fails its checksum in every copy"
                                           : "the file's data cannot be read");
        }
        std::uint64_t skip = logical - begin;
        std::uint64_t take = std::min(length, piece.size() - skip);
        std::memcpy(out, piece.data() + skip, take);
        out += take;
        logical += take;
        length -= take;
    }
}

// Gathers the checksums of consecutive sectors, which may be spread over several items. It locks
// the mutex itself, so callers must not hold it.
std::vector<std::uint8_t> btrfs_file::stored_checksums(std::uint64_t logical, std::uint64_t sectors) {
    const std::uint32_t sector = volume_.super().sectorsize;
    const std::uint32_t csum_size = checksum_size(volume_.super().csum);
    std::vector<std::uint8_t> sums(sectors * csum_size);
    std::lock_guard lock(mutex_);
    for (std::uint64_t filled = 0; filled < sectors;) {
        std::uint64_t at = logical + filled * sector;
        // An item's key offset is the address of its first sector. With 4096-byte sectors and
        // 4-byte sums, an item of 400 bytes at 1048576 covers 100 sectors, up to 1458176.
        auto covers = [&](const std::optional<found_item>& item) {
            return item && item->k.objectid == extent_csum_objectid && item->k.type == item::extent_csum &&
                   item->k.offset <= at && (at - item->k.offset) / sector < item->data.size() / csum_size;
        };
        // The item kept from the last call often still serves a sequential read; otherwise the
        // tree is searched.
        if (!covers(csum_item_))
            csum_item_ = volume_.trees().last_at_or_before(volume_.csum_root(), key{extent_csum_objectid, item::extent_csum, at});
        if (!covers(csum_item_)) throw btrfs_error("the file's data has no checksum");
        std::uint64_t first = (at - csum_item_->k.offset) / sector;
        // covers() has shown that at least one sum is left in the item, so every round advances.
        std::uint64_t count = std::min<std::uint64_t>(sectors - filled, csum_item_->data.size() / csum_size - first);
        std::memcpy(sums.data() + filled * csum_size, csum_item_->data.data() + first * csum_size, count * csum_size);
        filled += count;
    }
    return sums;
}

}  // namespace btrfs
