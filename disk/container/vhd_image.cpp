// VHD: a footer in the last sector (a copy in the first for dynamic disks). Fixed
// disks are the bytes before the footer; dynamic and differencing disks map
// blocks through a table, each block led by a bitmap of its sectors, which a
// differencing disk reads to tell its own sectors from its parent's.
#include <algorithm>
#include <cstring>

#include "disk/container/byte_reads.h"
#include "disk/container/container_error.h"
#include "disk/container/formats.h"
#include "disk/container/guest_disk.h"
#include "disk/container/table_cache.h"
#include "disk/container/utf16_names.h"

namespace container {
namespace {

const std::string format = "VHD";
constexpr std::uint32_t type_fixed = 2, type_dynamic = 3, type_differencing = 4;
constexpr std::uint32_t unallocated = 0xFFFFFFFF;
// One page holds 16384 entries, enough for 32 GiB of disk with 2 MiB blocks.
constexpr std::uint32_t table_page = 64u << 10;
constexpr std::size_t table_cache_bytes = 8u << 20;
constexpr std::size_t bitmap_cache_bytes = 4u << 20;

// The stored value is the complement of the sum of the footer's bytes, leaving out the four that
// hold the checksum itself: a sum of 0x1234 is stored as 0xFFFFEDCB.
bool footer_checksum_holds(const std::uint8_t* footer) {
    std::uint32_t sum = 0;
    for (int i = 0; i < 512; ++i)
        if (i < 64 || i >= 68) sum += footer[i];
    return ~sum == load_be32(footer + 64);
}

// A fixed disk: the file without its footer.
class fixed_vhd final : public guest_disk {
public:
    fixed_vhd(std::unique_ptr<host_file> file, std::uint64_t size)
        : guest_disk(size, "fixed VHD", span_reads::at_once), file_(std::move(file)) {}

private:
    // Guest and file offsets are the same, so a request is served in full and nothing needs
    // mapping.
    std::uint32_t read_span(std::uint64_t offset, std::uint8_t* out, std::uint32_t length) override {
        read_data(*file_, format, offset, out, length);
        return length;
    }
    std::unique_ptr<host_file> file_;
};

// Serves dynamic and differencing disks. The two differ in parent_: without one, an allocated
// block is read straight from the file and its bitmap is not consulted.
class sparse_vhd final : public guest_disk {
public:
    sparse_vhd(std::unique_ptr<host_file> file, std::uint64_t size, std::string kind, std::uint64_t table_offset,
               std::uint32_t entries, std::uint32_t block_size, std::unique_ptr<host_file> parent)
        : guest_disk(size, std::move(kind)),
          file_(std::move(file)),
          parent_(std::move(parent)),
          table_offset_(table_offset),
          entries_(entries),
          block_size_(block_size),
          bitmap_size_((block_size / 512 / 8 + 511) / 512 * 512),
          table_(table_cache_bytes),
          bitmaps_(bitmap_cache_bytes) {}

private:
    // Returns how many bytes it filled; a span ends at the block's end, or earlier where the
    // source changes from this file to the parent.
    std::uint32_t read_span(std::uint64_t offset, std::uint8_t* out, std::uint32_t length) override {
        const std::uint64_t block = offset / block_size_;
        const std::uint32_t in_block = static_cast<std::uint32_t>(offset % block_size_);
        std::uint32_t count = std::min(length, block_size_ - in_block);
        const std::uint32_t sector = table_entry(block);
        // Nothing of the block is stored here, so there is no bitmap to read either.
        if (sector == unallocated) {
            read_parent_or_zeros(parent_.get(), format, offset, out, count);
            return count;
        }
        // Table entries count 512-byte sectors and point at the block's bitmap, with the data
        // after it. Widening first keeps places past 4 GiB from overflowing.
        const std::uint64_t at = std::uint64_t{sector} * 512;
        if (parent_) {
            // A run of sectors that are all here or all the parent's.
            const auto& bitmap =
                bitmaps_.get(block, [&] { return read_bytes(*file_, at, bitmap_size_, format, "sector bitmap"); });
            // The highest bit of a byte is its first sector: sector 10 is bit 5 of byte 1.
            auto here = [&](std::uint32_t s) { return (bitmap[s / 8] >> (7 - s % 8)) & 1; };
            const std::uint32_t first = in_block / 512;
            const bool mine = here(first);
            // Grows the run while the next sector is wanted and has the same source. The request
            // was already cut to the block, so the bitmap is not read past the block's last
            // sector.
            std::uint32_t end = first + 1;
            while (end * 512 < in_block + count && here(end) == mine) ++end;
            // The run may start inside a sector. With 3000 bytes wanted from offset 1000, and
            // sectors 1 and 2 here but 3 the parent's, end is 3 and the count 1536 - 1000 = 536.
            count = std::min(count, end * 512 - in_block);
            if (!mine) {
                read_parent_or_zeros(parent_.get(), format, offset, out, count);
                return count;
            }
        }
        read_data(*file_, format, at + bitmap_size_ + in_block, out, count);
        return count;
    }

    // Loads the table page that holds the entry, unless it is cached: block 20000 is at byte
    // 80000, so page 1, byte 14464.
    std::uint32_t table_entry(std::uint64_t block) {
        // Checked before the page is worked out, since a block past the table would make the size
        // of the last page wrap.
        if (block >= entries_) throw_damaged(format, "the block table is too small for the disk size");
        const std::uint64_t page = block * 4 / table_page;
        const auto& bytes = table_.get(page, [&] {
            const std::uint64_t from = page * table_page;
            const std::uint32_t size =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(table_page, std::uint64_t{entries_} * 4 - from));
            return read_bytes(*file_, table_offset_ + from, size, format, "block table");
        });
        return load_be32(&bytes[block * 4 % table_page]);
    }

    std::unique_ptr<host_file> file_;
    // Null for a dynamic disk; blocks missing here then read as zeros.
    std::unique_ptr<host_file> parent_;
    std::uint64_t table_offset_;
    std::uint32_t entries_;
    std::uint32_t block_size_;
    // Bytes the bitmap takes in the file, one bit a sector, rounded up to whole sectors: a 2 MiB
    // block has 4096 sectors and needs exactly 512 bytes, while a 4 KiB block needs 1 byte and
    // still takes 512.
    std::uint32_t bitmap_size_;
    table_cache table_;
    // Keyed by block number, not by place in the file.
    table_cache bitmaps_;
};

// The parent's names, in the order to try them: the relative locator, the
// absolute one, then the bare name beside the child.
std::vector<std::string> parent_names(host_file& file, const std::uint8_t* dynamic) {
    std::vector<std::string> relative, absolute;
    // Eight entries of 24 bytes start at byte 576 of the dynamic header, ending at 768, well
    // inside its 1024 bytes.
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t* entry = dynamic + 576 + 24 * i;
        const std::uint32_t code = load_be32(entry);
        const std::uint32_t length = load_be32(entry + 8);
        const std::uint64_t offset = load_be64(entry + 16);
        if (code == 0 || length == 0) continue;
        // Caps the allocation before the file's own length is used for a read.
        if (length > 4096) throw_damaged(format, "a parent locator longer than 4 KiB");
        // Other locator kinds are passed over, not refused, as another entry or the bare name may
        // still lead to the parent.
        if (std::memcmp(entry, "W2ru", 4) != 0 && std::memcmp(entry, "W2ku", 4) != 0) continue;
        const auto bytes = read_bytes(file, offset, length, format, "parent locator");
        (entry[2] == 'r' ? relative : absolute).push_back(utf8_of_utf16(bytes.data(), bytes.size(), false));
    }
    std::vector<std::string> names = relative;
    names.insert(names.end(), absolute.begin(), absolute.end());
    // This name is big-endian, unlike the locators, which are read as little-endian.
    names.push_back(utf8_of_utf16(dynamic + 64, 512, true));
    return names;
}

}  // namespace

// Looks for the cookie alone, at either end; open_vhd then checks the checksum as well.
bool is_vhd(const std::uint8_t* head, std::size_t size, const std::uint8_t* tail, std::size_t tail_size) {
    return (size >= 8 && std::memcmp(head, "conectix", 8) == 0) ||
           (tail_size >= 8 && std::memcmp(tail, "conectix", 8) == 0);
}

// Picks a valid footer, then follows it to the dynamic header, and from there to the block table.
// Each step is checked before the next relies on it.
std::unique_ptr<host_file> open_vhd(std::unique_ptr<host_file> file, const image_links& links) {
    std::uint8_t footer[512] = {};
    bool found = false;
    // The footer proper, then the copy a dynamic disk keeps at its start.
    for (const std::uint64_t at : {file->size() - 512, std::uint64_t{0}}) {
        // A file too short for a footer leaves the loop before either position is used.
        if (file->size() < 512) break;
        read_exact(*file, at, footer, 512, format, "footer");
        // The cookie alone is not enough: a damaged footer must not hide a good copy at the start.
        if (std::memcmp(footer, "conectix", 8) == 0 && footer_checksum_holds(footer)) {
            found = true;
            break;
        }
    }
    if (!found) throw_damaged(format, "no footer with a valid checksum");
    const std::uint64_t size = load_be64(footer + 48);
    const std::uint32_t type = load_be32(footer + 60);
    if (type == type_fixed) {
        // A footer was read, so the file has at least 512 bytes and the subtraction cannot wrap.
        if (size > file->size() - 512) throw_damaged(format, "the disk is larger than the file");
        return std::make_unique<fixed_vhd>(std::move(file), size);
    }
    if (type != type_dynamic && type != type_differencing) throw_refused(format, "disk type " + std::to_string(type));
    const std::uint64_t dynamic_at = load_be64(footer + 16);
    std::uint8_t dynamic[1024] = {};
    if (dynamic_at > file->size()) throw_damaged(format, "the dynamic disk header lies outside the file");
    read_exact(*file, dynamic_at, dynamic, sizeof dynamic, format, "dynamic disk header");
    if (std::memcmp(dynamic, "cxsparse", 8) != 0) throw_damaged(format, "the dynamic disk header's cookie");
    const std::uint64_t table_offset = load_be64(dynamic + 16);
    const std::uint32_t entries = load_be32(dynamic + 28);
    const std::uint32_t block_size = load_be32(dynamic + 32);
    // Requires a power of two from 4 KiB to 256 MiB, so a block is a whole number of sectors and
    // its bitmap at most 64 KiB.
    if (block_size < 4096 || block_size > (256u << 20) || (block_size & (block_size - 1)))
        throw_damaged(format, "a block size of " + std::to_string(block_size) + " bytes");
    // Every offset below the disk size has a table entry after this check.
    if (std::uint64_t{entries} * block_size < size)
        throw_damaged(format, "the block table is too small for the disk size");
    if (table_offset > file->size() || std::uint64_t{entries} * 4 > file->size() - table_offset)
        throw_damaged(format, "the block table lies outside the file");
    std::unique_ptr<host_file> parent;
    if (type == type_differencing) parent = links.open_parent(format, parent_names(*file, dynamic));
    // std::move only casts here, and the pointer is taken over inside the constructor, so parent
    // can still be tested in the same call.
    return std::make_unique<sparse_vhd>(std::move(file), size, parent ? "differencing VHD" : "dynamic VHD",
                                        table_offset, entries, block_size, std::move(parent));
}

}  // namespace container
