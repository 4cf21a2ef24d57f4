/*
 * Renews the checksums of an image held as scattered blocks, and reads through a volume as far as
 * its folders lead. The walk lists, looks up, stats and opens what it meets and drops the results,
 * since only the reading itself matters. A btrfs_error ends the entry or the volume concerned;
 * other exceptions pass through.
 */
#include "tests/btrfs/sparse_image.h"

#include <algorithm>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_file.h"
#include "btrfs/btrfs_volume.h"

void sparse_image::recompute_checksums() {
    auto super = blocks_.find(0x10000 / block);
    if (super == blocks_.end()) return;
    std::uint8_t* s = super->second.data();
    store_le32(s, ~crc32c(~0u, s + 32, block - 32));
    std::uint32_t nodesize = load_le32(s + 0x94);
    // Node sums are renewed only for a power of two from `block` to 65536: 16384 & 16383 is 0,
    // while 20000 & 19999 is not.
    if (nodesize < block || nodesize > 65536 || (nodesize & (nodesize - 1)) != 0 || load_le16(s + 0xC4) != 0) return;
    std::vector<std::uint8_t> node(nodesize);
    for (auto& [number, bytes] : blocks_) {
        if (number == 0x10000 / block || (std::uint64_t{number} * block) % nodesize != 0) continue;
        if (!read(std::int64_t{number} * block, node.data(), nodesize)) continue;
        store_le32(bytes.data(), ~crc32c(~0u, node.data() + 32, nodesize - 32));
    }
}

namespace {

struct explorer {
    const btrfs::btrfs_volume& volume;
    int folders = 0;

    void walk(btrfs::inode_ref dir, int depth) {
        // Both limits end the walk even if folders of a damaged volume lead back to themselves.
        if (depth > 32 || ++folders > 200) return;
        for (const btrfs::dir_entry& entry : volume.list(dir)) {
            // Caught per entry, so one unreadable item does not keep its neighbours from being
            // read.
            try {
                volume.lookup(dir, entry.name);
                btrfs::inode_info info = volume.stat(entry.target);
                std::uint32_t type = info.mode & 0170000;
                if (type == 0040000) {
                    walk(entry.target, depth + 1);
                } else if (type == 0120000) {
                    volume.read_link(entry.target);
                } else if (type == 0100000) {
                    auto file = volume.open_file(entry.target);
                    // The size comes from the image and may be huge, so at most 256 KiB are
                    // allocated.
                    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(file->size(), 1u << 18));
                    file->read(0, bytes.data(), bytes.size());
                    file->is_hole(0, file->size());
                }
            } catch (const btrfs::btrfs_error&) {
            }
        }
    }
};

}  // namespace

void explore_btrfs(partition_bytes& device) {
    try {
        btrfs::btrfs_volume volume({&device});
        explorer{volume}.walk(volume.root(), 0);
    } catch (const btrfs::btrfs_error&) {
    }
}
