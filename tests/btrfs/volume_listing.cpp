/*
 * Walks a Btrfs volume depth first into text, one tab-separated line per directory entry, and
 * gathers its regular files on the way. The walker holds the text, the file list and the inodes
 * already met, which the recursion shares, so a file's number depends on the order of the walk.
 * The combined listing then reads file contents through the gathered references, in that same
 * order, and host files are read as raw bytes for the comparison.
 */
#include "tests/btrfs/volume_listing.h"

#include "btrfs/btrfs_file.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string octal(std::uint32_t mode) {
    std::ostringstream text;
    text << "0o" << std::oct << mode;
    return text.str();
}

// The nanoseconds are not padded: 5 s and 7 ns give "5.7", two numbers with a dot between, not a
// decimal fraction.
std::string time_text(const btrfs::timestamp& t) { return std::to_string(t.seconds) + "." + std::to_string(t.nanoseconds); }

struct walker {
    const btrfs::btrfs_volume& volume;
    volume_listing out;
    // Keyed by tree and inode together, since inode numbers repeat from one subvolume to another.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> seen;

    void walk(btrfs::inode_ref dir, const std::string& rel) {
        for (const btrfs::dir_entry& entry : volume.list(dir)) {
            std::string path = rel.empty() ? entry.name : rel + "/" + entry.name;
            btrfs::inode_info info = volume.stat(entry.target);
            std::uint32_t type = info.mode & 0170000;
            std::string kind = type == 0040000 ? "d" : type == 0100000 ? "f" : type == 0120000 ? "l" : "o";
            std::string extra;
            // Linux gives it the time of the mount and no birth time.
            bool stand_in = entry.target.inode == btrfs::empty_subvolume_dir;
            if (kind == "l") {
                extra = volume.read_link(entry.target);
            } else if (kind == "f") {
                auto identity = std::make_pair(entry.target.tree, entry.target.inode);
                auto known = seen.find(identity);
                if (known != seen.end()) {
                    // A further hard link names the first path and adds no file, so its bytes are
                    // read once.
                    extra = "=" + known->second;
                } else {
                    seen[identity] = path;
                    // Taken before the push, the size is the new file's index: the first file gets
                    // "0".
                    extra = std::to_string(out.files.size());
                    out.files.push_back({path, entry.target, extra});
                }
            }
            out.text += path + "\t" + kind + "\t" + std::to_string(info.size) + "\t" + octal(info.mode) + "\t" +
                        std::to_string(info.nlink) + "\t" +
                        (stand_in ? "*\t-" : time_text(info.mtime) + "\t" + time_text(info.otime)) +
                        "\t" + extra + "\n";
            if (kind == "d") walk(entry.target, path);
        }
    }
};

}  // namespace

volume_listing list_volume(const btrfs::btrfs_volume& volume) {
    walker w{volume, {}, {}};
    w.walk(volume.root(), "");
    return std::move(w.out);
}

std::string listing_and_bytes(const btrfs::btrfs_volume& volume) {
    volume_listing listing = list_volume(volume);
    std::string all = listing.text;
    for (const listed_file& f : listing.files) {
        auto file = volume.open_file(f.ref);
        std::string bytes(file->size(), '\0');
        file->read(0, bytes.data(), bytes.size());
        all += bytes;
    }
    return all;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
