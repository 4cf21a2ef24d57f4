// Volumes made by mke2fs with features modern mode reads as the kernel reads
// them (64 KiB blocks, bigalloc on 1 KiB blocks with and without meta_bg, encrypt), through the whole
// stack from the image file, against what debugfs says of the same image.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/debugfs_reference.h"
#include "tests/support/test_env.h"

namespace {

std::string volumes_dir() { return test_env::tmp_dir() + "/feature_volumes/"; }

struct feature_volume {
    const char* name;
    std::uint32_t block_size;
    std::set<std::string> encrypted;  // paths whose inode carries the encrypt flag
};

struct walked_tree {
    std::vector<listed_child> listed;
    std::vector<std::string> refusals;  // path TAB error, for each directory or file that did not open
};

std::string child_path(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// Every directory from the root down, as debugfs lists it; what cannot be
// opened is written down instead of failing the walk.
void walk(ext2_volume& volume, std::uint32_t d, const std::string& path, walked_tree& out) {
    std::vector<directory_child> children;
    try {
        directory_walk(volume, inode_number{d}, [&](const directory_child& c) { children.push_back(c); });
    } catch (const ext2fs::ext2fs_error& e) {
        out.refusals.push_back(path + "\t" + e.what());
        return;
    }
    for (const directory_child& c : children) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%06o", static_cast<unsigned>(inode_mode(c.inode)));
        out.listed.push_back({path + "\t" + c.name + "\t" + std::to_string(c.inode_number) + "\t" + mode, c});
        if (inode_is_directory(c.inode)) walk(volume, c.inode_number, child_path(path, c.name), out);
    }
}

class feature_volume_test : public ::testing::TestWithParam<feature_volume> {
protected:
    std::string base = volumes_dir() + GetParam().name;
};

TEST_P(feature_volume_test, lists_and_reads_as_debugfs_and_refuses_only_encrypted_inodes) {
    opened_image image(base + ".img", program_mode::modern);
    ext2_volume& volume = image.volume();
    EXPECT_EQ(volume.block_size(), GetParam().block_size);
    walked_tree tree;
    walk(volume, ext2_root_inode, "/", tree);

    // debugfs lists what is stored, encrypted directories too; their records
    // are not ours to read.
    std::vector<std::string> theirs;
    for (const std::string& line : listing_lines(base + ".listing"))
        if (!GetParam().encrypted.count(line.substr(0, line.find('\t')))) theirs.push_back(line);
    std::vector<std::string> ours;
    for (const listed_child& c : tree.listed) ours.push_back(c.line);
    EXPECT_EQ(ours, theirs);

    std::set<std::string> refused;
    for (const std::string& r : tree.refusals) {
        refused.insert(r.substr(0, r.find('\t')));
        EXPECT_NE(r.find("encrypted"), std::string::npos) << r;
    }
    int files_read = 0;
    for (const listed_child& entry : tree.listed) {
        const directory_child& c = entry.child;
        const std::string dir = entry.line.substr(0, entry.line.find('\t'));
        const std::string path = child_path(dir, c.name);
        if (!inode_is_regular(c.inode)) continue;
        SCOPED_TRACE(path);
        if (GetParam().encrypted.count(path)) {
            ext2_file_reader reader(volume, block_caching::off);
            try {
                reader.open(inode_number{c.inode_number});
                ADD_FAILURE() << "an encrypted file opened";
            } catch (const ext2fs::ext2fs_error& e) {
                EXPECT_NE(std::string(e.what()).find("encrypted"), std::string::npos) << e.what();
            }
            refused.insert(path);
            continue;
        }
        expect_content_matches_dump(volume, c, base + ".dump/" + std::to_string(c.inode_number));
        ++files_read;
    }
    EXPECT_GT(files_read, 3);
    // Encrypted files inside encrypted directories are not reached at all.
    std::set<std::string> reachable;
    for (const std::string& p : GetParam().encrypted)
        if (!GetParam().encrypted.count(p.substr(0, p.rfind('/')))) reachable.insert(p);
    EXPECT_EQ(refused, reachable);
}

const feature_volume feature_volumes[] = {
    {"k64", 65536, {}},
    {"bigalloc_k1", 1024, {}},
    {"meta_bg_bigalloc_k1", 1024, {}},
    {"encrypt", 4096, {"/locked", "/locked/secret"}},
};

INSTANTIATE_TEST_SUITE_P(mke2fs, feature_volume_test, ::testing::ValuesIn(feature_volumes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(feature_volume, an_encrypted_file_outside_an_encrypted_directory_is_refused_by_name) {
    // The flag on a file alone: its directory lists it, opening it is refused.
    opened_image image(volumes_dir() + "encrypt_file.img", program_mode::modern);
    walked_tree tree;
    walk(image.volume(), ext2_root_inode, "/", tree);
    EXPECT_TRUE(tree.refusals.empty());
    const listed_child* secret = nullptr;
    for (const listed_child& c : tree.listed)
        if (c.child.name == "file_1000") secret = &c;
    ASSERT_NE(secret, nullptr);
    ext2_file_reader reader(image.volume(), block_caching::off);
    EXPECT_THROW(
        {
            try {
                reader.open(inode_number{secret->child.inode_number});
            } catch (const ext2fs::ext2fs_error& e) {
                EXPECT_EQ(std::string(e.what()), "Inode " + std::to_string(secret->child.inode_number) +
                                                     " is encrypted: its contents cannot be read without its key" +
                                                     ", may be your filesystem corrupt.");
                throw;
            }
        },
        ext2fs::ext2fs_error);
}

}  // namespace
