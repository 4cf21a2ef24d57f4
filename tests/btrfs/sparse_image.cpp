#include "tests/btrfs/sparse_image.h"

#include <algorithm>
#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_file.h"
#include "btrfs/btrfs_volume.h"

sparse_image::sparse_image(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; size - at >= 4 + block; at += 4 + block) {
        std::uint32_t number = load_le32(data + at);
        if (std::int64_t{number} * block < device_size) blocks_[number].assign(data + at + 4, data + at + 4 + block);
    }
}

void sparse_image::recompute_checksums() {
    auto super = blocks_.find(0x10000 / block);
    if (super == blocks_.end()) return;
    std::uint8_t* s = super->second.data();
    store_le32(s, ~crc32c(~0u, s + 32, block - 32));
    std::uint32_t nodesize = load_le32(s + 0x94);
    if (nodesize < block || nodesize > 65536 || (nodesize & (nodesize - 1)) != 0 || load_le16(s + 0xC4) != 0) return;
    std::vector<std::uint8_t> node(nodesize);
    for (auto& [number, bytes] : blocks_) {
        if (number == 0x10000 / block || (std::uint64_t{number} * block) % nodesize != 0) continue;
        read(std::int64_t{number} * block, node.data(), nodesize);
        store_le32(bytes.data(), ~crc32c(~0u, node.data() + 32, nodesize - 32));
    }
}

bool sparse_image::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        auto number = static_cast<std::uint32_t>(offset / block);
        std::uint32_t within = static_cast<std::uint32_t>(offset % block);
        std::uint32_t take = std::min(length, block - within);
        auto found = blocks_.find(number);
        if (found == blocks_.end())
            std::memset(out, 0, take);
        else
            std::memcpy(out, found->second.data() + within, take);
        out += take;
        offset += take;
        length -= take;
    }
    return true;
}

namespace {

struct explorer {
    const btrfs::btrfs_volume& volume;
    int folders = 0;

    void walk(btrfs::inode_ref dir, int depth) {
        if (depth > 32 || ++folders > 200) return;
        for (const btrfs::dir_entry& entry : volume.list(dir)) {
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
