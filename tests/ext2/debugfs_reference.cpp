/*
 * Compares what the volume code finds in an image with tables and dumps made beforehand. One side
 * reads the tables into rows or lines, the other walks the mounted volume and writes its lines in
 * the same form, so that the two lists can be compared directly. File contents are checked against
 * a dump byte by byte. Problems are reported as test failures from inside these helpers.
 */
#include "tests/ext2/debugfs_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "disk/partition.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/inode_fields.h"
#include "tests/support/test_env.h"

std::vector<std::vector<std::string>> read_tsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file fails the test but does not stop it; the caller then gets no rows.
    EXPECT_TRUE(in) << "missing " << path << " (made by the fixture script)";
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        // getline gives no field after a final tab, so "a\tb\t" would come out as two fields
        // instead of three.
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

item_kind kind_of_debugfs_type(const std::string& type) {
    static const std::map<std::string, item_kind> kinds{{"regular", item_kind::regular_file},
                                                        {"directory", item_kind::directory},
                                                        {"symlink", item_kind::link},
                                                        {"FIFO", item_kind::fifo},
                                                        {"socket", item_kind::socket},
                                                        {"character special", item_kind::character_device},
                                                        {"block special", item_kind::block_device},
                                                        {"bad type", item_kind::unknown}};
    const auto found = kinds.find(type);
    EXPECT_NE(found, kinds.end()) << "debugfs type " << type;
    // No type in the table maps to physical_disk, so an unknown type cannot match an expected kind
    // by accident.
    return found == kinds.end() ? item_kind::physical_disk : found->second;
}

opened_image::opened_image(const std::string& path, program_mode mode)
    : api({test_env::native_path(path)}), disk(api, ext2_volume::mount_factory({mode}), mode) {
    disk.open(drive_number{0});
}

namespace {

// Lists a directory's children and goes into each subdirectory right after its own line. It
// returns nothing because the ASSERT macros need a void function; a failed one ends only this
// call, and the callers go on.
void list_tree(ext2_volume& volume, std::uint32_t d, const std::string& path, std::vector<listed_child>& out,
               std::set<std::uint32_t>& walked) {
    // A directory linked into its own subtree would otherwise make the recursion endless.
    ASSERT_TRUE(walked.insert(d).second) << "directory inode " << d << " reached twice, at " << path;
    std::vector<directory_child> children;
    ASSERT_TRUE(directory_walk(volume, inode_number{d}, [&](const directory_child& c) { children.push_back(c); }));
    for (const directory_child& c : children) {
        // Six octal digits and the ending zero fit; a directory's 040755 keeps its leading zero.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%06o", static_cast<unsigned>(inode_mode(c.inode)));
        out.push_back({path + "\t" + c.name + "\t" + std::to_string(c.inode_number) + "\t" + mode, c});
        if (inode_is_directory(c.inode))
            list_tree(volume, c.inode_number, path == "/" ? "/" + c.name : path + "/" + c.name, out, walked);
    }
}

}  // namespace

std::vector<listed_child> list_tree(ext2_volume& volume) {
    std::vector<listed_child> out;
    // One set serves the whole walk, so a directory reached from two parents is noticed too.
    std::set<std::uint32_t> walked;
    list_tree(volume, volume.root_inode().value, "/", out, walked);
    return out;
}

std::vector<std::string> listing_lines(const std::string& path) {
    std::vector<std::string> lines;
    for (const auto& row : read_tsv(path)) {
        EXPECT_EQ(row.size(), 4u);
        // The fields are joined as list_tree joins them; a row of another length is reported and
        // left out.
        if (row.size() == 4) lines.push_back(row[0] + "\t" + row[1] + "\t" + row[2] + "\t" + row[3]);
    }
    return lines;
}

void expect_content_matches_dump(ext2_volume& volume, const directory_child& c, const std::string& dump) {
    std::ifstream expected(dump, std::ios::binary);
    ASSERT_TRUE(expected) << dump;
    ext2_file_reader reader(volume, block_caching::off);
    ASSERT_TRUE(reader.open(inode_number{c.inode_number}));
    constexpr std::uint64_t chunk = 262144;
    std::vector<char> ours(chunk), theirs(chunk);
    for (std::uint64_t at = 0; at < reader.size(); at += chunk) {
        // The last piece may be shorter: 300000 bytes are read as 262144 and 37856.
        const std::uint64_t n = std::min(chunk, reader.size() - at);
        reader.read(at, n, ours.data());
        expected.read(theirs.data(), static_cast<std::streamsize>(n));
        ASSERT_EQ(static_cast<std::uint64_t>(expected.gcount()), n) << "dump shorter at " << at;
        for (std::uint64_t i = 0; i < n; ++i)
            ASSERT_EQ(ours[i], theirs[i]) << c.name << ": first difference at byte " << at + i;
    }
    // The loop stops at the reader's size, so extra bytes in the dump show up only here.
    EXPECT_EQ(expected.peek(), std::char_traits<char>::eof()) << "dump longer than the file";

    // Small files once more through the cache, in one read, as directories are read.
    if (reader.size() <= 65536) {
        ext2_file_reader cached(volume, block_caching::on);
        ASSERT_TRUE(cached.open(inode_number{c.inode_number}));
        std::vector<char> whole(reader.size());
        cached.read(0, whole.size(), whole.data());
        // Peeking at the end left the stream in its end-of-file state, which is cleared before the
        // dump is read again.
        expected.clear();
        expected.seekg(0);
        std::vector<char> dumped(whole.size());
        expected.read(dumped.data(), static_cast<std::streamsize>(dumped.size()));
        EXPECT_EQ(whole, dumped) << c.name << " read through the cache";
    }
}
