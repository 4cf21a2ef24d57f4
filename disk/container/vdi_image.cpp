// VDI (VirtualBox): a block map after the header; each entry the block's place in
// the data area, or a block never written or discarded, read as zeros.
#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "disk/container/byte_reads.h"
#include "disk/container/container_error.h"
#include "disk/container/formats.h"
#include "disk/container/guest_disk.h"
#include "disk/container/table_cache.h"

namespace container {
namespace {

const std::string format = "VDI";
constexpr std::uint32_t signature = 0xBEDA107F;
// Both marks read as zeros here, and they are tested before an entry is used as a place.
constexpr std::uint32_t block_unallocated = 0xFFFFFFFF, block_zero = 0xFFFFFFFE;
// The map is loaded in pieces of 16384 four-byte entries, so opening a large disk does not read it
// whole.
constexpr std::uint32_t map_page = 64u << 10;
constexpr std::size_t map_cache_bytes = 8u << 20;

// Finds each block with one lookup in the map. It relies on open_vdi having checked the sizes, and
// does not repeat those checks.
class vdi_disk final : public guest_disk {
public:
    vdi_disk(std::unique_ptr<host_file> file, std::uint64_t size, std::string kind, std::uint32_t map_offset,
             std::uint32_t data_offset, std::uint32_t block_size, std::uint32_t block_extra, std::uint32_t blocks)
        : guest_disk(size, std::move(kind)),
          file_(std::move(file)),
          map_offset_(map_offset),
          data_offset_(data_offset),
          block_size_(block_size),
          block_extra_(block_extra),
          blocks_(blocks),
          map_(map_cache_bytes) {}

private:
    // Serves bytes from one block and returns how many, since the next block may be stored
    // elsewhere.
    std::uint32_t read_span(std::uint64_t offset, std::uint8_t* out, std::uint32_t length) override {
        const std::uint64_t block = offset / block_size_;
        const std::uint32_t in_block = static_cast<std::uint32_t>(offset % block_size_);
        const std::uint32_t count = std::min(length, block_size_ - in_block);
        const std::uint32_t place = map_entry(block);
        if (place == block_unallocated || place == block_zero) {
            std::memset(out, 0, count);
        } else {
            // Place numbers count stored blocks from 0, so the block count is the first invalid
            // one.
            if (place >= blocks_) throw_damaged(format, "a block map entry past the disk's blocks");
            // Each stored block is led by block_extra_ bytes, which are skipped. With 1 MiB blocks
            // and no extra, place 3 and offset 512 give data_offset_ + 3 MiB + 512. The limits in
            // open_vdi keep the 32-bit sum of block and extra from overflowing.
            read_data(*file_, format,
                      data_offset_ + std::uint64_t{place} * (block_size_ + block_extra_) + block_extra_ + in_block, out,
                      count);
        }
        return count;
    }

    // Block 20000 has its entry at byte 80000 of the map, which is page 1, byte 14464. Entries
    // never straddle pages, as 4 divides the page size.
    std::uint32_t map_entry(std::uint64_t block) {
        const std::uint64_t page = block * 4 / map_page;
        const auto& bytes = map_.get(page, [&] {
            // The last page is cut at the end of the map: with 20000 blocks, page 1 holds 14464
            // bytes.
            const std::uint64_t from = page * map_page;
            const std::uint32_t size =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(map_page, std::uint64_t{blocks_} * 4 - from));
            return read_bytes(*file_, map_offset_ + from, size, format, "block map");
        });
        return load_le32(&bytes[block * 4 % map_page]);
    }

    std::unique_ptr<host_file> file_;
    std::uint32_t map_offset_, data_offset_, block_size_, block_extra_, blocks_;
    table_cache map_;
};

}  // namespace

// The signature sits at 0x40, after the free text at the start of the file.
bool is_vdi(const std::uint8_t* head, std::size_t size) { return size >= 0x48 && load_le32(head + 0x40) == signature; }

// Validates everything vdi_disk computes with before building it, so damage in the header or the
// map's place shows on opening, and damage in single map entries on reading.
std::unique_ptr<host_file> open_vdi(std::unique_ptr<host_file> file, const image_links&) {
    std::uint8_t h[0x190] = {};
    read_exact(*file, 0, h, sizeof h, format, "header");
    const std::uint32_t version = load_le32(h + 0x44);
    // The major version is in the upper 16 bits; the minor one is not looked at.
    if (version >> 16 != 1) throw_refused(format, "header version " + std::to_string(version >> 16));
    const std::uint32_t type = load_le32(h + 0x4C);
    std::string kind;
    if (type == 1)
        kind = "dynamic VDI";
    else if (type == 2)
        kind = "static VDI";
    else if (type == 4)
        throw_refused(format, "differencing images (snapshots) are not read");
    else
        throw_refused(format, "image type " + std::to_string(type));
    const std::uint32_t map_offset = load_le32(h + 0x154), data_offset = load_le32(h + 0x158);
    const std::uint64_t size = load_le64(h + 0x170);
    const std::uint32_t block_size = load_le32(h + 0x178), block_extra = load_le32(h + 0x17C);
    const std::uint32_t blocks = load_le32(h + 0x180);
    // The lower bound also rules out a division by zero in read_span.
    if (block_size < 512 || block_size > (256u << 20) || block_size % 512 != 0 || block_extra > (1u << 20))
        throw_damaged(format, "a block size of " + std::to_string(block_size) + " bytes");
    // Guarantees a map entry for every offset below the disk size; the product is taken in 64
    // bits.
    if (std::uint64_t{blocks} * block_size < size)
        throw_damaged(format, "the block map is too small for the disk size");
    // The offset is compared first, so the subtraction cannot wrap.
    if (map_offset > file->size() || std::uint64_t{blocks} * 4 > file->size() - map_offset)
        throw_damaged(format, "the block map lies outside the file");
    return std::make_unique<vdi_disk>(std::move(file), size, std::move(kind), map_offset, data_offset, block_size,
                                      block_extra, blocks);
}

}  // namespace container
