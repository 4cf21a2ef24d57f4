// VHDX: two checksummed headers (the newer valid one wins), a region table naming
// the block allocation table and the metadata, payload blocks mapped by the BAT,
// with sector bitmaps for the blocks a differencing disk holds only in part.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "disk/container/byte_reads.h"
#include "disk/container/container_error.h"
#include "disk/container/formats.h"
#include "disk/container/guest_disk.h"
#include "disk/container/table_cache.h"
#include "disk/container/utf16_names.h"
#include "disk/container/vhdx_log.h"

namespace container {
namespace {

const std::string format = "VHDX";
// A 64-bit constant, so offsets multiplied by it do not overflow at 4 GiB.
constexpr std::uint64_t mib = 1u << 20;
// The unit for reading both the BAT and the sector bitmaps: 8192 entries of 8 bytes, or the bits
// of 524288 sectors.
constexpr std::uint32_t bat_page = 64u << 10;
constexpr std::size_t bat_cache_bytes = 16u << 20;
constexpr std::size_t bitmap_cache_bytes = 8u << 20;

using guid = std::uint8_t[16];
// GUIDs as the file stores them: the first three fields little-endian.
constexpr guid bat_region = {0x66, 0x77, 0xC2, 0x2D, 0x23, 0xF6, 0x00, 0x42,
                             0x9D, 0x64, 0x11, 0x5E, 0x9B, 0xFD, 0x4A, 0x08};
constexpr guid metadata_region = {0x06, 0xA2, 0x7C, 0x8B, 0x90, 0x47, 0x9A, 0x4B,
                                  0xB8, 0xFE, 0x57, 0x5F, 0x05, 0x0F, 0x88, 0x6E};
constexpr guid file_parameters = {0x37, 0x67, 0xA1, 0xCA, 0x36, 0xFA, 0x43, 0x4D,
                                  0xB3, 0xB6, 0x33, 0xF0, 0xAA, 0x44, 0xE7, 0x6B};
constexpr guid virtual_disk_size = {0x24, 0x42, 0xA5, 0x2F, 0x1B, 0xCD, 0x76, 0x48,
                                    0xB2, 0x11, 0x5D, 0xBE, 0xD8, 0x3B, 0xF4, 0xB8};
constexpr guid logical_sector_size = {0x1D, 0xBF, 0x41, 0x81, 0x6F, 0xA9, 0x09, 0x47,
                                      0xBA, 0x47, 0xF2, 0x33, 0xA8, 0xFA, 0xAB, 0x5F};
constexpr guid parent_locator = {0x2D, 0x5F, 0xD3, 0xA8, 0x0B, 0xB3, 0x4D, 0x45,
                                 0xAB, 0xF7, 0xD3, 0xD8, 0x48, 0x34, 0xAB, 0x0C};
constexpr guid vhdx_locator_type = {0xB7, 0xEF, 0x4A, 0xB0, 0x9E, 0xD1, 0x81, 0x4A,
                                    0xB7, 0x89, 0x25, 0xB8, 0xE9, 0x44, 0x59, 0x13};

// The low three bits of a BAT entry. Values 4 and 5 have no name here and are reported as damage
// by read_span.
enum block_state : std::uint8_t {
    not_present = 0,
    undefined = 1,
    zero = 2,
    unmapped = 3,
    fully_present = 6,
    partially_present = 7
};

bool same(const std::uint8_t* a, const guid& b) { return std::memcmp(a, b, 16) == 0; }

// Takes a copy because the checksum is computed with its own field, bytes 4 to 7, set to zero. The
// seed of all ones and the final inversion are applied here, around the call to crc32c.
bool checksum_holds(std::vector<std::uint8_t> bytes) {
    const std::uint32_t stored = load_le32(&bytes[4]);
    store_le32(&bytes[4], 0);
    return ~crc32c(~0u, bytes.data(), bytes.size()) == stored;
}

// What open_vhdx needs from a header: the sequence to choose between the two, and the place and
// GUID of the log.
struct vhdx_header {
    std::uint64_t sequence = 0;
    std::uint8_t log_guid[16] = {};
    std::uint32_t log_length = 0;
    std::uint64_t log_offset = 0;
};

// A writer updates one header at a time, so one that fails its checksum may just be an unfinished
// write and is skipped. It is an error only if neither holds.
vhdx_header current_header(host_file& file) {
    std::optional<vhdx_header> best;
    for (std::uint64_t at : {64u << 10, 128u << 10}) {
        const auto bytes = read_bytes(file, at, 4096, format, "header");
        if (std::memcmp(bytes.data(), "head", 4) != 0 || !checksum_holds(bytes)) continue;
        vhdx_header h;
        h.sequence = load_le64(&bytes[8]);
        std::memcpy(h.log_guid, &bytes[48], 16);
        // Reached once the checksum holds, so an odd version is taken as real and refused, not
        // skipped.
        if (load_le16(&bytes[66]) != 1) throw_refused(format, "version " + std::to_string(load_le16(&bytes[66])));
        h.log_length = load_le32(&bytes[68]);
        h.log_offset = load_le64(&bytes[72]);
        // On equal sequence numbers the first header stays.
        if (!best || h.sequence > best->sequence) best = h;
    }
    if (!best) throw_damaged(format, "neither header is valid");
    return *best;
}

struct region {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

// Uses the first copy with a good signature and checksum; the second is read only if that one
// fails. Problems inside a valid copy throw and do not lead on to the other.
void read_regions(host_file& file, region& bat, region& metadata) {
    for (std::uint64_t at : {192u << 10, 256u << 10}) {
        const auto bytes = read_bytes(file, at, 64u << 10, format, "region table");
        if (std::memcmp(bytes.data(), "regi", 4) != 0 || !checksum_holds(bytes)) continue;
        const std::uint32_t count = load_le32(&bytes[8]);
        // 2047 entries of 32 bytes after the 16-byte header end at byte 65520, inside the 64 KiB
        // read.
        if (count > 2047) throw_damaged(format, "the region table has " + std::to_string(count) + " entries");
        // Both start empty, so a length of 0 after the loop means the region was not named.
        bat = metadata = {};
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = &bytes[16 + 32 * i];
            const region r{load_le64(e + 16), load_le32(e + 24)};
            if (same(e, bat_region))
                bat = r;
            else if (same(e, metadata_region))
                metadata = r;
            else if (load_le32(e + 28) & 1)
                throw_refused(format, "an unknown required region");
        }
        if (bat.length == 0 || metadata.length == 0)
            throw_damaged(format, "the region table lacks the BAT or the metadata");
        // Each offset is compared before it is subtracted, so a huge value cannot wrap round and
        // pass.
        if (bat.offset > file.size() || bat.length > file.size() - bat.offset || metadata.offset > file.size() ||
            metadata.length > file.size() - metadata.offset)
            throw_damaged(format, "a region lies outside the file");
        return;
    }
    throw_damaged(format, "neither region table is valid");
}

// The metadata items that matter for reading, checked as a whole by read_metadata before vhdx_disk
// computes with them.
struct vhdx_metadata {
    std::uint32_t block_size = 0;
    bool has_parent = false;
    bool leave_allocated = false;  // made fixed
    std::uint64_t disk_size = 0;
    std::uint32_t sector_size = 0;
    std::vector<std::string> parent_paths;  // relative first, then absolute
};

// Walks a table of key and value pairs, whose offsets count from the start of the item, and picks
// out the two path keys it knows.
std::vector<std::string> parse_locator(const std::vector<std::uint8_t>& item) {
    if (item.size() < 20 || !same(item.data(), vhdx_locator_type))
        throw_refused(format, "an unknown parent locator type");
    const std::uint16_t count = load_le16(&item[18]);
    // Counted in 64 bits: 20 bytes of header and 12 for each entry must fit, so with 2 entries the
    // item needs at least 44.
    if (20ull + 12ull * count > item.size()) throw_damaged(format, "the parent locator runs past its item");
    std::string relative, absolute;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &item[20 + 12 * i];
        const std::uint32_t key_at = load_le32(e), value_at = load_le32(e + 4);
        const std::uint16_t key_size = load_le16(e + 8), value_size = load_le16(e + 10);
        if (key_at > item.size() || key_size > item.size() - key_at || value_at > item.size() ||
            value_size > item.size() - value_at)
            throw_damaged(format, "a parent locator entry lies outside its item");
        const std::string key = utf8_of_utf16(&item[key_at], key_size, false);
        const std::string value = utf8_of_utf16(&item[value_at], value_size, false);
        if (key == "relative_path") relative = value;
        if (key == "absolute_win32_path") absolute = value;
    }
    // Both places are always filled; a path that was not given is an empty string.
    return {relative, absolute};
}

// Collects the known items in whatever order the table lists them, and checks the values after the
// loop, when it is clear which were present.
vhdx_metadata read_metadata(host_file& file, const region& where) {
    const auto table = read_bytes(file, where.offset, 64u << 10, format, "metadata table");
    if (std::memcmp(table.data(), "metadata", 8) != 0) throw_damaged(format, "the metadata table's signature");
    const std::uint16_t count = load_le16(&table[10]);
    // The last of 2047 entries ends exactly at byte 65536, the end of what was read.
    if (count > 2047) throw_damaged(format, "the metadata table has " + std::to_string(count) + " entries");
    vhdx_metadata meta;
    bool seen_parameters = false, seen_size = false, seen_sector = false;
    std::vector<std::uint8_t> locator;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &table[32 + 32 * i];
        const std::uint32_t offset = load_le32(e + 16), length = load_le32(e + 20), flags = load_le32(e + 24);
        if (offset > where.length || length > where.length - offset)
            throw_damaged(format, "a metadata item lies outside the metadata region");
        // Reads an item when it is wanted. The minimum length makes the fixed loads that follow
        // stay inside the bytes returned.
        auto item = [&](std::uint32_t least) {
            if (length < least) throw_damaged(format, "a metadata item is too short");
            return read_bytes(file, where.offset + offset, length, format, "metadata item");
        };
        if (same(e, file_parameters)) {
            const auto v = item(8);
            meta.block_size = load_le32(&v[0]);
            // In the second word, bit 1 says the disk has a parent and bit 0 that its blocks stay
            // allocated.
            meta.has_parent = (load_le32(&v[4]) & 2) != 0;
            meta.leave_allocated = (load_le32(&v[4]) & 1) != 0;
            seen_parameters = true;
        } else if (same(e, virtual_disk_size)) {
            meta.disk_size = load_le64(item(8).data());
            seen_size = true;
        } else if (same(e, logical_sector_size)) {
            meta.sector_size = load_le32(item(4).data());
            seen_sector = true;
        } else if (same(e, parent_locator)) {
            // Parsed after the loop, because the item that says whether there is a parent may come
            // later in the table.
            locator = item(20);
        } else if (flags & 4) {
            // Physical sector size and disk id are required too, but say nothing about reading.
            static constexpr guid known_required[] = {
                {0xC7, 0x48, 0xA3, 0xCD, 0x5D, 0x44, 0x71, 0x44, 0x9C, 0xC9, 0xE9, 0x88, 0x52, 0x51, 0xC5, 0x56},
                {0xAB, 0x12, 0xCA, 0xBE, 0xE6, 0xB2, 0x23, 0x45, 0x93, 0xEF, 0xC3, 0x09, 0xE0, 0x00, 0xC7, 0x46}};
            // An unknown item marked as required could change how the disk must be read, so it is
            // refused; an unknown one without the mark is passed over.
            if (!same(e, known_required[0]) && !same(e, known_required[1]))
                throw_refused(format, "an unknown required metadata item");
        }
    }
    // Tracked with flags, not by value, so a disk size of 0 still counts as present.
    if (!seen_parameters || !seen_size || !seen_sector) throw_damaged(format, "required metadata is missing");
    // The constructor divides by the block size, and chunk_ratio_ comes out whole because this is
    // a power of two.
    if (meta.block_size < mib || meta.block_size > 256 * mib || (meta.block_size & (meta.block_size - 1)))
        throw_damaged(format, "a block size of " + std::to_string(meta.block_size) + " bytes");
    if (meta.sector_size != 512 && meta.sector_size != 4096)
        throw_damaged(format, "a logical sector size of " + std::to_string(meta.sector_size) + " bytes");
    // This also keeps the rounding up in the constructor from overflowing.
    if (meta.disk_size > (64ull << 40)) throw_damaged(format, "a virtual size over 64 TiB");
    if (meta.has_parent) {
        if (locator.empty()) throw_damaged(format, "a differencing disk without a parent locator");
        meta.parent_paths = parse_locator(locator);
    }
    return meta;
}

// Maps payload blocks through BAT entries loaded by page. A bitmap entry follows each chunk of
// chunk_ratio_ payload entries, so a block number must be adjusted before it is used as an index.
class vhdx_disk final : public guest_disk {
public:
    vhdx_disk(std::unique_ptr<host_file> file, const region& bat, const vhdx_metadata& meta,
              std::unique_ptr<host_file> parent, std::string kind)
        : guest_disk(meta.disk_size, std::move(kind)),
          file_(std::move(file)),
          parent_(std::move(parent)),
          bat_(bat),
          block_size_(meta.block_size),
          sector_size_(meta.sector_size),
          chunk_ratio_(static_cast<std::uint32_t>((std::uint64_t{1} << 23) * meta.sector_size / meta.block_size)),
          bat_pages_(bat_cache_bytes),
          bitmaps_(bitmap_cache_bytes) {
        // Rounded up, so a partly used last block gets its entry.
        const std::uint64_t blocks = (meta.disk_size + block_size_ - 1) / block_size_;
        // A differencing disk needs the bitmap entry of its last chunk even if the chunk is not
        // full; otherwise only the ones between payload entries count. With 300 blocks and a ratio
        // of 128, that is 3 * 129 = 387 entries against 300 + 2 = 302.
        const std::uint64_t entries = meta.has_parent ? (blocks + chunk_ratio_ - 1) / chunk_ratio_ * (chunk_ratio_ + 1)
                                                      : blocks + (blocks == 0 ? 0 : (blocks - 1) / chunk_ratio_);
        // The one bounds check on the BAT: later lookups for offsets below the disk size rely on
        // it.
        if (entries > bat.length / 8) throw_damaged(format, "the BAT is too small for the disk size");
    }

private:
    // Serves bytes of one block and returns how many. A partially present block is served one
    // sector at a time, since neighbouring sectors may have different sources.
    std::uint32_t read_span(std::uint64_t offset, std::uint8_t* out, std::uint32_t length) override {
        const std::uint64_t block = offset / block_size_;
        const std::uint32_t in_block = static_cast<std::uint32_t>(offset % block_size_);
        std::uint32_t count = std::min(length, block_size_ - in_block);
        // Skips the bitmap entries before this block: with a ratio of 128, block 300 is in chunk 2
        // and has index 302.
        const std::uint64_t entry = bat_entry(block + block / chunk_ratio_);
        // The bits from 20 up count whole MiB: an entry of 0x500006 means state 6 with the data at
        // 5 MiB.
        const std::uint64_t at = (entry >> 20) * mib;
        switch (entry & 7) {
            case fully_present: read_data(*file_, format, at + in_block, out, count); break;
            case not_present:
            // Both states fall through to the parent, or to zeros when there is none.
            case undefined: read_parent_or_zeros(parent_.get(), format, offset, out, count); break;
            case zero:
            // These read as zeros even in a differencing disk, hiding what the parent has there.
            case unmapped: std::memset(out, 0, count); break;
            case partially_present: {
                if (!parent_) throw_damaged(format, "a partially present block in a disk without a parent");
                // Stops at the sector's end: with 512-byte sectors, offset 700 is 188 bytes into
                // its sector and leaves at most 324.
                count = std::min(count, sector_size_ - in_block % sector_size_);
                if (sector_in_file(block, in_block / sector_size_))
                    read_data(*file_, format, at + in_block, out, count);
                else
                    read_parent_or_zeros(parent_.get(), format, offset, out, count);
                break;
            }
            default: throw_damaged(format, "a BAT entry in state " + std::to_string(entry & 7));
        }
        return count;
    }

    // Entry 10000 is at byte 80000 of the BAT, so page 1, byte 14464. An entry never straddles
    // pages, as 8 divides the page size.
    std::uint64_t bat_entry(std::uint64_t index) {
        const std::uint64_t page = index * 8 / bat_page;
        const auto& bytes = bat_pages_.get(page, [&] {
            const std::uint64_t from = page * bat_page;
            // The last page is cut at the end of the region, so the read does not run into what
            // follows it.
            const std::uint32_t size =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(bat_page, bat_.length - from));
            return read_bytes(*file_, bat_.offset + from, size, format, "BAT");
        });
        return load_le64(&bytes[index * 8 % bat_page]);
    }

    // Says whether this file, not the parent, holds a sector. One bitmap covers a chunk of 2^23
    // sectors in 1 MiB, of which only the page needed is loaded.
    bool sector_in_file(std::uint64_t block, std::uint32_t sector_in_block) {
        const std::uint64_t chunk = block / chunk_ratio_;
        // The bitmap entry comes after the chunk's payload entries: for chunk 2 at a ratio of 128,
        // index 2 * 129 + 128 = 386.
        const std::uint64_t entry = bat_entry(chunk * (chunk_ratio_ + 1) + chunk_ratio_);
        if ((entry & 7) != fully_present) throw_damaged(format, "a partially present block without its sector bitmap");
        // Counts sectors from the start of the chunk. With 32 MiB blocks of 512-byte sectors,
        // sector 10 of block 300 is bit 44 * 65536 + 10 = 2883594.
        const std::uint64_t bit = (block % chunk_ratio_) * (block_size_ / sector_size_) + sector_in_block;
        // The file offset of the bitmap page, which is also its cache key. Bit 2883594 is in byte
        // 360449, so the page starts 5 * 65536 bytes into the bitmap.
        const std::uint64_t page_at = (entry >> 20) * mib + bit / 8 / bat_page * bat_page;
        const auto& bytes =
            bitmaps_.get(page_at, [&] { return read_bytes(*file_, page_at, bat_page, format, "sector bitmap"); });
        // The lowest bit of a byte is its first sector, the reverse of the order in VHD.
        return (bytes[bit / 8 % bat_page] >> (bit % 8)) & 1;
    }

    std::unique_ptr<host_file> file_;
    std::unique_ptr<host_file> parent_;
    region bat_;
    std::uint32_t block_size_;
    std::uint32_t sector_size_;
    // Payload blocks covered by one sector bitmap, 2^23 sectors' worth: 128 for 32 MiB blocks and
    // 512-byte sectors. Within the limits read_metadata sets it is at least 16, so never a zero
    // divisor.
    std::uint32_t chunk_ratio_;
    table_cache bat_pages_;
    table_cache bitmaps_;
};

}  // namespace

bool is_vhdx(const std::uint8_t* head, std::size_t size) { return size >= 8 && std::memcmp(head, "vhdxfile", 8) == 0; }

// Takes the steps in the order they depend on each other: header, log, regions, metadata, parent,
// disk.
std::unique_ptr<host_file> open_vhdx(std::unique_ptr<host_file> file, const image_links& links) {
    const vhdx_header header = current_header(*file);
    static constexpr std::uint8_t no_log[16] = {};
    if (std::memcmp(header.log_guid, no_log, 16) != 0) {
        vhdx_log_place log{header.log_offset, header.log_length, {}};
        std::memcpy(log.guid, header.log_guid, 16);
        // Must come before the regions and metadata are read, because log entries may replace
        // those parts; from here on the reads go through the file this returns.
        file = replay_vhdx_log(std::move(file), log);
    }
    region bat, metadata;
    read_regions(*file, bat, metadata);
    const vhdx_metadata meta = read_metadata(*file, metadata);
    std::unique_ptr<host_file> parent;
    std::string kind;
    if (meta.has_parent) {
        // Tried with the relative path first, then the absolute one, as parse_locator orders them.
        parent = links.open_parent(format, meta.parent_paths);
        kind = "differencing VHDX";
    } else {
        // Affects the label alone; a fixed disk is read through the BAT like a dynamic one.
        kind = meta.leave_allocated ? "fixed VHDX" : "dynamic VHDX";
    }
    return std::make_unique<vhdx_disk>(std::move(file), bat, meta, std::move(parent), std::move(kind));
}

}  // namespace container
