/*
 * Mounts a device's first drive, walks its directories breadth first and reads regular files as
 * they turn up, folding what it sees into one running CRC. A refused mount ends the exploration at
 * once, while an ext2fs_error from a walk or a file is noted and the rest is still explored. The
 * digest depends on the order of the steps, so reordering them changes it for the same image.
 */
#include "tests/ext2/volume_explorer.h"

#include <algorithm>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/ext2fs_error.h"
#include "base/little_endian.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "disk/refused_file_system.h"
#include "base/win32_error.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

namespace {

// Only the first error is kept. This relies on the outcome staying empty until the very end of the
// exploration.
void note_error(exploration& result, const std::exception& e) {
    if (result.outcome.empty()) result.outcome = std::string("error: ") + e.what();
}

// Reads the file's first bytes uncached in chunks, as the copy engine does, and
// its first block through the cache, as a directory would be read.
void read_file(ext2_volume& volume, std::uint32_t inode, const exploration_limits& limits, exploration& result) {
    ext2_file_reader reader(volume, block_caching::off);
    reader.open(inode_number{inode});
    const std::uint64_t end = std::min(reader.size(), limits.bytes_per_file);
    // Also the buffer for the cached read below, so it must hold at least one block. At the
    // default limit of 1 MiB a file takes at most four chunks.
    std::vector<std::uint8_t> chunk(262144);
    for (std::uint64_t at = 0; at < end; at += chunk.size()) {
        const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), end - at);
        reader.read(at, n, chunk.data());
        result.bytes_read += n;
        // Reached only when the read succeeded; if a later chunk throws, the earlier ones stay in
        // the digest and the byte count.
        result.digest = crc32c(result.digest, chunk.data(), static_cast<std::size_t>(n));
    }
    ext2_file_reader cached(volume, block_caching::on);
    cached.open(inode_number{inode});
    // Adds nothing to the digest or bytes_read; it is there to exercise the cached path. A file
    // counts as read only once this has succeeded too.
    cached.read(0, std::min<std::uint64_t>(cached.size(), volume.block_size()), chunk.data());
    ++result.files_read;
}

// Packs the numbers into 28 little-endian bytes, which keeps the digest independent of struct
// padding. The name's length goes in ahead of the name, so the boundary between a name and what
// follows is part of the digest.
void add_child(exploration& result, const directory_child& c) {
    std::uint8_t fields[28];
    store_le32(fields, c.inode_number);
    store_le32(fields + 4, inode_mode(c.inode));
    store_le64(fields + 8, full_size(c.inode, c.extra));
    store_le64(fields + 16, static_cast<std::uint64_t>(full_mtime(c.inode, c.extra)));
    store_le32(fields + 24, static_cast<std::uint32_t>(c.name.size()));
    result.digest = crc32c(result.digest, fields, sizeof fields);
    result.digest = crc32c(result.digest, c.name.data(), c.name.size());
}

}  // namespace

std::string exploration::summary() const {
    return outcome + "; " + std::to_string(directories) + " directories, " + std::to_string(children) + " children, " +
           std::to_string(files_read) + " files";
}

exploration explore_volume(device_api& api, const exploration_limits& limits, program_mode mode) {
    exploration result;
    // Declared outside the try block because the volume used below belongs to a partition of this
    // disk.
    physical_disk disk(api, ext2_volume::mount_factory({mode}), mode);
    try {
        disk.open(drive_number{0});
    } catch (const std::exception& e) {
        result.outcome = std::string("refused: ") + e.what();
        return result;
    }
    if (disk.partition_count() != 1) {
        result.outcome = "refused: no partition";
        return result;
    }
    if (const auto* refused = dynamic_cast<const refused_file_system*>(disk.partition(0).fs())) {
        result.outcome = std::string("refused: ") + refused->reason().what();
        return result;
    }
    auto& volume = static_cast<ext2_volume&>(*disk.partition(0).fs());

    std::deque<std::uint32_t> pending{volume.root_inode().value};
    std::set<std::uint32_t> walked;
    while (!pending.empty() && result.directories < limits.directories) {
        const std::uint32_t d = pending.front();
        pending.pop_front();
        // A directory may be queued several times, but is walked and counted once, so a damaged
        // tree whose directories form a loop still comes to an end.
        if (!walked.insert(d).second) continue;
        ++result.directories;
        std::vector<directory_child> children;
        std::uint32_t records = 0;
        try {
            // Children are collected first and processed after the walk, so file reads do not run
            // inside it. The second callback turns false at record limit + 1, which bounds a walk
            // over endless records.
            directory_walk(
                volume, inode_number{d}, [&](const directory_child& c) { children.push_back(c); },
                [&] { return ++records <= limits.records_per_directory; });
        } catch (const ext2fs::ext2fs_error& e) {
            note_error(result, e);
        }
        // The children met before a failure are used too.
        for (const directory_child& c : children) {
            ++result.children;
            add_child(result, c);
            if (inode_is_directory(c.inode)) {
                pending.push_back(c.inode_number);
            } else if (inode_is_regular(c.inode)) {
                // Each file has its own handler, so one unreadable file does not keep its siblings
                // from being read.
                try {
                    read_file(volume, c.inode_number, limits, result);
                } catch (const ext2fs::ext2fs_error& e) {
                    note_error(result, e);
                }
            }
        }
    }
    // Reaching a limit is not an error, so an exploration cut short by one can end up here as
    // well.
    if (result.outcome.empty()) result.outcome = "clean";
    return result;
}
