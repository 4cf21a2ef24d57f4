// xfs_volume: mounting, and the inode, directory, file and link reads.
#include "xfs/xfs_volume.h"

#include <algorithm>
#include <cstring>

#include "disk/partition_bytes.h"
#include "xfs/big_endian.h"
#include "xfs/block_check.h"
#include "xfs/directory_reader.h"
#include "xfs/log_state.h"
#include "xfs/mapped_blocks.h"
#include "xfs/xfs_error.h"

namespace {
// Turns inode numbers and mapped blocks into checked byte reads of the partition, and those bytes
// into decoded structures. The constructor decodes the superblock first, since the later steps
// take their geometry from it. A caller gets an inode by number, then passes it on to list,
// search, open or follow it. Inodes come through a cache of whole clusters, while symlink blocks
// are read through the reader directly. Failures found here are thrown as xfs_error.
constexpr std::uint64_t max_link_length = 1024;
// An inode cluster of 512-byte inodes; inodes are aligned to their size, so none
// straddles two.
constexpr std::int64_t inode_cluster_bytes = 16384;
// 8 MiB, the bytes of 512 full clusters.
constexpr std::size_t inode_cache_bytes = std::size_t{8} << 20;
}  // namespace

void partition_metadata_reader::read_into(std::int64_t offset, std::uint32_t length, std::uint8_t* out) {
    std::int64_t size = bytes_.size();
    // Testing length first keeps size - length from going negative, and comparing offset with that
    // difference avoids overflow in offset + length.
    if (offset < 0 || length > size || offset > size - length)
        throw xfs_error("XFS: a read at byte " + std::to_string(offset) + " past the end of the volume");
    std::uint32_t sector = std::max<std::uint32_t>(bytes_.sector_size(), 1);
    std::int64_t begin = offset / sector * sector;
    // Rounds up as begin rounds down: with 4096-byte sectors, 512 bytes at 5000 become the range
    // 4096 to 8192.
    std::int64_t end = (offset + length + sector - 1) / sector * sector;
    bool read = false;
    if (begin == offset && end - begin == length) {
        read = bytes_.read(offset, out, length);
    } else if (end <= size) {
        // Widened to whole sectors of the partition.
        std::vector<std::uint8_t> sectors(static_cast<std::size_t>(end - begin));
        read = bytes_.read(begin, sectors.data(), static_cast<std::uint32_t>(end - begin));
        if (read) std::memcpy(out, sectors.data() + (offset - begin), length);
    }
    // Also reached without any read when the widened range would pass the end of a partition that
    // is not a whole number of sectors.
    if (!read) throw xfs_error("XFS: the volume cannot be read at byte " + std::to_string(offset));
}

xfs_volume::xfs_volume(partition_bytes& bytes, std::string volume_name)
    : reader_(bytes), size_(bytes.size()), inode_clusters_(inode_cache_bytes) {
    if (size_ < 4096) throw xfs_error("not an XFS volume");
    std::vector<std::uint8_t> first = reader_.read(0, 512);
    std::uint16_t sector = first.size() >= 104 ? load_be16(first.data() + 102) : 0;
    // The first 512 bytes suffice to learn the sector size; a larger power of two, up to 32768,
    // has the superblock read again as a whole sector. Any other value leaves the 512 bytes for
    // decode_superblock to judge.
    if (sector > 512 && sector <= 32768 && (sector & (sector - 1)) == 0) first = reader_.read(0, sector);
    sb_ = decode_superblock(first.data(), first.size(), size_);
    if (log_is_dirty(sb_, reader_))
        warnings_.push_back("the XFS volume " + volume_name +
                            " was not cleanly unmounted: its log is not replayed, the newest changes may be missing");
}

xfs_inode xfs_volume::inode(std::uint64_t number) {
    xfs_inode_place place = inode_place(sb_, number);
    if (place.ag >= sb_.ag_count || place.ag_block >= sb_.ag_blocks || number == 0)
        throw xfs_error("XFS inode " + std::to_string(number) + ": number outside the volume");
    // With 1000 blocks per group, group 2, block 10 is volume block 2010. For 4096-byte blocks and
    // 512-byte inodes, slot 3 then lies at byte 8234496, which is 9728 bytes into the cluster at
    // 8224768.
    std::uint64_t block = std::uint64_t{place.ag} * sb_.ag_blocks + place.ag_block;
    // Needed besides the group check, because the last group may be shorter than ag_blocks.
    if (block >= sb_.data_blocks) throw xfs_error("XFS inode " + std::to_string(number) + ": number outside the volume");
    std::int64_t offset = static_cast<std::int64_t>((block << sb_.block_log) + std::uint64_t{place.slot} * sb_.inode_size);
    const std::int64_t cluster = offset / inode_cluster_bytes * inode_cluster_bytes;
    // The last cluster is cut where the partition ends; the next check refuses an inode that falls
    // in the missing part.
    const std::int64_t length = std::min(inode_cluster_bytes, size_ - cluster);
    if (offset + sb_.inode_size > cluster + length)
        throw xfs_error("XFS inode " + std::to_string(number) + ": number outside the volume");
    container::shared_page_cache::page bytes;
    try {
        // The key is the cluster's byte offset, so neighbouring inodes share one read.
        bytes = inode_clusters_.get(static_cast<std::uint64_t>(cluster), [&] {
            return reader_.read(cluster, static_cast<std::uint32_t>(length));
        });
    } catch (const xfs_error&) {
        // A bad sector elsewhere in the cluster must not cost this inode.
        std::vector<std::uint8_t> alone = reader_.read(offset, sb_.inode_size);
        return decode_inode(sb_, alone.data(), number, offset);
    }
    return decode_inode(sb_, bytes->data() + (offset - cluster), number, offset);
}

std::vector<xfs_dir_entry> xfs_volume::entries(const xfs_inode& dir) {
    return directory_reader(sb_, reader_, dir).entries();
}

std::optional<xfs_dir_entry> xfs_volume::find(const xfs_inode& dir, std::string_view name) {
    return directory_reader(sb_, reader_, dir).find(name);
}

file_data xfs_volume::open_file(const xfs_inode& file) { return file_data(sb_, reader_, file); }

std::string xfs_volume::link_target(const xfs_inode& link) {
    auto fail = [&](std::int64_t where, const char* what) {
        // Always throws, so the code after each check may rely on it; -1 is passed when no block's
        // position is known.
        throw xfs_error(structure_damage(symlink_block.structure, link.number, where, what));
    };
    // Bounds both the string built and the number of blocks the loop below can ask for.
    if (link.size == 0 || link.size > max_link_length) fail(-1, "length not valid");
    if (link.format == fork_format::local) {
        if (link.size > link.data_fork.size()) fail(-1, "length past the inode");
        return std::string(link.data_fork.begin(), link.data_fork.begin() + static_cast<std::ptrdiff_t>(link.size));
    }
    if (link.format != fork_format::extents) fail(-1, "data fork format not valid");
    std::vector<xfs_extent> extents = read_extent_map(sb_, reader_, link);
    std::string target;
    // On checksummed volumes each block opens with a 56-byte header, which is not part of the
    // target.
    const std::size_t header = sb_.has_crc ? 56 : 0;
    for (std::uint64_t b = 0; target.size() < link.size; ++b) {
        std::int64_t where = 0;
        std::vector<std::uint8_t> block = read_mapped(sb_, reader_, extents, b, 1, symlink_block.structure, link.number, where);
        // A 1024-byte target in 1024-byte blocks with headers comes as 968 bytes, then 56.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(link.size - target.size(), block.size() - header));
        if (sb_.has_crc) {
            check_block(sb_, symlink_block, block.data(), block.size(), link.number, where);
            // The header must repeat the bytes gathered so far and the length held here, 968 and
            // 56 for that second block, so a block out of order is refused.
            if (load_be32(block.data() + 4) != target.size() || load_be32(block.data() + 8) != want)
                fail(where, "offset or length not valid");
        }
        target.append(reinterpret_cast<const char*>(block.data() + header), want);
    }
    return target;
}
