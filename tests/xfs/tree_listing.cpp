/*
 * Writes a volume's tree as text, one tab-separated line for each item. tree_listing starts walk
 * at the root, and walk goes down into a folder right after writing its line, in the order entries
 * gives. Regular files also get a checksum and their data ranges, links their target. The item
 * count, the read buffer and the output are shared by the whole recursion.
 */
#include "tests/xfs/tree_listing.h"

#include <cstdio>
#include <vector>

#include "base/crc32.h"
#include "xfs/xfs_volume.h"

namespace {

char kind_of(std::uint16_t mode) {
    switch (mode & 0170000) {
    case 0040000: return 'd';
    case 0100000: return 'f';
    case 0120000: return 'l';
    case 0020000: return 'c';
    case 0060000: return 'b';
    case 0010000: return 'p';
    case 0140000: return 's';
    default: return '?';
    }
}

std::string file_fields(xfs_volume& volume, const xfs_inode& inode, const listing_limits& limits,
                        std::vector<std::uint8_t>& buffer) {
    file_data data = volume.open_file(inode);
    std::uint32_t crc = ~0u;
    // The limit is tested between reads, so the last read may go past it. A read of 0 bytes ends
    // the loop, which would otherwise never advance.
    for (std::uint64_t at = 0; at < data.size() && at < limits.bytes_per_file;) {
        std::size_t n = data.read(at, buffer.data(), buffer.size());
        if (n == 0) break;
        crc = crc32_raw(crc, buffer.data(), n);
        at += n;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%08x", ~crc);
    std::string out = std::string("\t") + text + "\t";
    bool first = true;
    for (const byte_range& r : data.data_ranges()) {
        out += (first ? "" : ",") + std::to_string(r.offset) + "+" + std::to_string(r.length);
        first = false;
    }
    return out;
}

void walk(xfs_volume& volume, const xfs_inode& dir, const std::string& prefix, std::size_t depth,
          const listing_limits& limits, std::size_t& items, std::vector<std::uint8_t>& buffer, std::string& out) {
    if (depth > limits.depth) return;
    for (const xfs_dir_entry& e : volume.entries(dir)) {
        // This leaves only the current folder, but the count stays over the limit, so each caller
        // stops at its next entry too.
        if (++items > limits.items) return;
        xfs_inode inode = volume.inode(e.inode);
        std::string path = prefix.empty() ? e.name : prefix + "/" + e.name;
        char kind = kind_of(inode.mode);
        char mtime[32];
        std::snprintf(mtime, sizeof mtime, "%lld.%09u", static_cast<long long>(inode.mtime.seconds),
                      inode.mtime.nanoseconds);
        out += path + "\t" + kind + "\t" + std::to_string(inode.number) + "\t" + std::to_string(inode.links) + "\t" +
               std::to_string(inode.size) + "\t" + mtime;
        if (kind == 'f') out += file_fields(volume, inode, limits, buffer);
        if (kind == 'l') out += "\t" + volume.link_target(inode);
        out += "\n";
        if (kind == 'd') walk(volume, inode, path, depth + 1, limits, items, buffer, out);
    }
}

}  // namespace

std::string tree_listing(xfs_volume& volume, const listing_limits& limits) {
    std::string out;
    std::size_t items = 0;
    std::vector<std::uint8_t> buffer(1 << 20);
    walk(volume, volume.root(), "", 0, limits, items, buffer, out);
    // An empty tree gives a single line break, never an empty string.
    return out.empty() ? "\n" : out;
}
