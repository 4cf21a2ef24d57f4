// mapped_blocks: reading logical blocks through an extent map.
#include "xfs/mapped_blocks.h"

#include <algorithm>
#include <string>

#include "xfs/block_check.h"
#include "xfs/metadata_reader.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

// The extents must be sorted by file_block and not overlap, since only the last one starting at or
// before b is tested. The result points into the vector and is valid only as long as its elements
// stay in place.
const xfs_extent* extent_holding(const std::vector<xfs_extent>& extents, std::uint64_t b) noexcept {
    auto after = std::upper_bound(extents.begin(), extents.end(), b,
                                  [](std::uint64_t v, const xfs_extent& e) { return v < e.file_block; });
    if (after == extents.begin()) return nullptr;
    const xfs_extent& e = *(after - 1);
    // The end is exclusive: an extent at 10 with count 4 holds 13 but not 14.
    return b < e.file_block + e.count ? &e : nullptr;
}

// Unlike file_data::read, this treats a hole as damage rather than zeros.
std::vector<std::uint8_t> read_mapped(const xfs_superblock& sb, metadata_reader& reader,
                                      const std::vector<xfs_extent>& extents, std::uint64_t first, std::uint32_t count,
                                      const char* structure, std::uint64_t owner, std::int64_t& where) {
    std::vector<std::uint8_t> out(std::size_t{count} << sb.block_log);
    where = -1;
    for (std::uint64_t b = first; b < first + count;) {
        const xfs_extent* e = extent_holding(extents, b);
        if (!e || e->unwritten)
            throw xfs_error(structure_damage(structure, owner, -1, "block " + std::to_string(b) + " not mapped"));
        // One read covers as much as the extent and the request share: for blocks 2 to 7 with an
        // extent ending after block 4, runs of 3 and 3.
        std::uint64_t run = std::min<std::uint64_t>(e->file_block + e->count - b, first + count - b);
        std::int64_t offset = fs_block_offset(sb, e->fs_block + (b - e->file_block));
        // Set by the first run only; later runs may lie elsewhere.
        if (where < 0) where = offset;
        reader.read_into(offset, static_cast<std::uint32_t>(run << sb.block_log),
                         out.data() + ((b - first) << sb.block_log));
        b += run;
    }
    return out;
}
