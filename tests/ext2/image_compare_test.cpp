// Volumes made by mke2fs and debugfs, read through the whole stack from an
// image file, against what debugfs says of the same image: every directory's
// names in order, inode numbers, modes, kinds, sizes, times and contents.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "tests/support/test_env.h"
#include "views/item_kind.h"

namespace {

std::string images_dir() { return test_env::tmp_dir() + "/ext2_images/"; }

std::vector<std::vector<std::string>> read_tsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << path << " (made by make_images.sh)";
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

struct inode_facts {
    std::string type;
    std::uint32_t size = 0;
    std::int32_t atime = 0, ctime = 0, mtime = 0;
};

item_kind kind_of_debugfs_type(const std::string& type) {
    static const std::map<std::string, item_kind> kinds{
        {"regular", item_kind::regular_file},        {"directory", item_kind::directory},
        {"symlink", item_kind::link},                {"FIFO", item_kind::fifo},
        {"socket", item_kind::socket},               {"character special", item_kind::character_device},
        {"block special", item_kind::block_device},  {"bad type", item_kind::unknown}};
    const auto found = kinds.find(type);
    EXPECT_NE(found, kinds.end()) << "debugfs type " << type;
    return found == kinds.end() ? item_kind::physical_disk : found->second;
}

// One image opened as drive 0 through the image backend.
struct opened_image {
    image_device_api api;
    physical_disk disk{api, &ext2_volume::mount};

    explicit opened_image(const std::string& path) : api({test_env::native_path(path)}) { disk.open(0); }
    ext2_volume& volume() { return static_cast<ext2_volume&>(*disk.partition(0).fs()); }
};

struct listed_child {
    std::string line;  // dir TAB name TAB inode TAB mode, as the listing has it
    directory_child child;
};

// Every directory once, from the root down, each directory's children right after its own entry.
void list_tree(ext2_volume& volume, std::uint32_t d, const std::string& path, std::vector<listed_child>& out,
               std::set<std::uint32_t>& walked) {
    ASSERT_TRUE(walked.insert(d).second) << "directory inode " << d << " reached twice, at " << path;
    std::vector<directory_child> children;
    ASSERT_TRUE(directory_walk(volume, d, [&](const directory_child& c) { children.push_back(c); }));
    for (const directory_child& c : children) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%06o", static_cast<unsigned>(inode_mode(c.inode)));
        out.push_back({path + "\t" + c.name + "\t" + std::to_string(c.inode_number) + "\t" + mode, c});
        if (inode_is_directory(c.inode))
            list_tree(volume, c.inode_number, path == "/" ? "/" + c.name : path + "/" + c.name, out, walked);
    }
}

std::vector<listed_child> list_tree(ext2_volume& volume) {
    std::vector<listed_child> out;
    std::set<std::uint32_t> walked;
    list_tree(volume, volume.root_inode(), "/", out, walked);
    return out;
}

// The file's content read as the copy engine reads it: uncached, in 256 KiB chunks.
void expect_content_matches_dump(ext2_volume& volume, const directory_child& c, const std::string& dump) {
    std::ifstream expected(dump, std::ios::binary);
    ASSERT_TRUE(expected) << dump;
    ext2_file_reader reader(volume, block_caching::off);
    ASSERT_TRUE(reader.open(c.inode_number));
    constexpr std::uint64_t chunk = 262144;
    std::vector<char> ours(chunk), theirs(chunk);
    for (std::uint64_t at = 0; at < reader.size(); at += chunk) {
        const std::uint64_t n = std::min(chunk, reader.size() - at);
        reader.read(at, n, ours.data());
        expected.read(theirs.data(), static_cast<std::streamsize>(n));
        ASSERT_EQ(static_cast<std::uint64_t>(expected.gcount()), n) << "dump shorter at " << at;
        for (std::uint64_t i = 0; i < n; ++i)
            ASSERT_EQ(ours[i], theirs[i]) << c.name << ": first difference at byte " << at + i;
    }
    EXPECT_EQ(expected.peek(), std::char_traits<char>::eof()) << "dump longer than the file";

    // Small files once more through the cache, in one read, as directories are read.
    if (reader.size() <= 65536) {
        ext2_file_reader cached(volume, block_caching::on);
        ASSERT_TRUE(cached.open(c.inode_number));
        std::vector<char> whole(reader.size());
        cached.read(0, whole.size(), whole.data());
        expected.clear();
        expected.seekg(0);
        std::vector<char> dumped(whole.size());
        expected.read(dumped.data(), static_cast<std::streamsize>(dumped.size()));
        EXPECT_EQ(whole, dumped) << c.name << " read through the cache";
    }
}

class debugfs_image : public ::testing::TestWithParam<const char*> {
protected:
    std::string name = GetParam();
    std::string base = images_dir() + name;
};

TEST_P(debugfs_image, every_directory_lists_as_debugfs_lists_it) {
    opened_image image(base + ".img");
    const std::vector<listed_child> ours = list_tree(image.volume());
    std::vector<std::string> theirs;
    for (const auto& row : read_tsv(base + ".listing")) {
        ASSERT_EQ(row.size(), 4u);
        theirs.push_back(row[0] + "\t" + row[1] + "\t" + row[2] + "\t" + row[3]);
    }
    ASSERT_GT(theirs.size(), 300u);
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        ASSERT_EQ(ours[i].line, theirs[i]) << "entry " << i;
    EXPECT_EQ(ours.size(), theirs.size());
}

TEST_P(debugfs_image, kinds_sizes_times_and_contents_match_debugfs) {
    opened_image image(base + ".img");
    std::map<std::uint32_t, inode_facts> facts;
    for (const auto& row : read_tsv(base + ".inodes")) {
        ASSERT_EQ(row.size(), 6u);
        facts[static_cast<std::uint32_t>(std::stoul(row[0]))] = {
            row[1], static_cast<std::uint32_t>(std::stoul(row[2])), std::stoi(row[3]), std::stoi(row[4]),
            std::stoi(row[5])};
    }
    const std::vector<listed_child> ours = list_tree(image.volume());
    int regular_files = 0;
    for (const listed_child& entry : ours) {
        const directory_child& c = entry.child;
        SCOPED_TRACE(entry.line);
        ASSERT_EQ(facts.count(c.inode_number), 1u);
        const inode_facts& f = facts[c.inode_number];
        EXPECT_EQ(kind_from_mode(inode_mode(c.inode)), kind_of_debugfs_type(f.type));
        EXPECT_EQ(inode_size(c.inode), f.size);
        EXPECT_EQ(inode_atime(c.inode), f.atime);
        EXPECT_EQ(inode_ctime(c.inode), f.ctime);
        EXPECT_EQ(inode_mtime(c.inode), f.mtime);
        if (f.type == "regular") {
            ++regular_files;
            expect_content_matches_dump(image.volume(), c, base + ".dump/" + std::to_string(c.inode_number));
        }
    }
    EXPECT_GT(regular_files, 300);
}

TEST_P(debugfs_image, deleted_entry_leaves_an_unused_record_that_is_passed_over) {
    opened_image image(base + ".img");
    ext2_volume& volume = image.volume();
    std::uint32_t big = 0;
    ASSERT_TRUE(directory_walk(volume, 2, [&](const directory_child& c) {
        if (c.name == "big") big = c.inode_number;
    }));
    ext2_file_reader reader(volume, block_caching::on);
    ASSERT_TRUE(reader.open(big));
    std::vector<std::uint8_t> content(reader.size());
    reader.read(0, content.size(), content.data());
    ASSERT_GT(content.size(), volume.block_size());
    // The test's premise: the second block starts with a record of inode 0.
    EXPECT_EQ(load_le32(content.data() + volume.block_size()), 0u);
    int children = 0;
    ASSERT_TRUE(directory_walk(volume, big, [&](const directory_child&) { ++children; }));
    EXPECT_EQ(children, 298);
}

INSTANTIATE_TEST_SUITE_P(mke2fs, debugfs_image, ::testing::Values("k1", "k2", "k4", "r0"),
                         [](const auto& info) { return std::string(info.param); });

TEST(mke2fs_geometry, revision_0_and_dynamic_volumes) {
    opened_image r0(images_dir() + "r0.img");
    EXPECT_EQ(sb_rev_level(r0.volume().superblock()), 0u);
    EXPECT_EQ(r0.volume().first_inode(), 11u);
    opened_image k4(images_dir() + "k4.img");
    EXPECT_EQ(k4.volume().block_size(), 4096u);
    EXPECT_EQ(k4.volume().first_data_block(), 0u);
    EXPECT_EQ(k4.disk.partition(0).cache()->slot_count(), 256u);
}

TEST(mke2fs_geometry, a_block_beyond_4_gib_is_read_from_its_64_bit_offset) {
    opened_image far(images_dir() + "far.img");
    const std::uint32_t b = 1310720;  // starts at byte 5 GiB
    ASSERT_GT(far.volume().blocks_count(), b);
    std::vector<char> block(4096);
    for (block_caching caching : {block_caching::off, block_caching::on}) {
        ASSERT_TRUE(far.volume().read_block(b, block.data(), 4096, caching));
        EXPECT_EQ(std::string(block.data(), 18), "block beyond 4 GiB");
    }
}

}  // namespace
