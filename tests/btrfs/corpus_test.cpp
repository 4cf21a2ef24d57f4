// The fuzz corpus read as the fuzz target reads it, in every build: the
// volumes mkfs.btrfs made list what it put in them, and the inputs the fuzzer
// found faults with (named for the fault) read within bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "btrfs/btrfs_volume.h"
#include "tests/btrfs/sparse_image.h"
#include "tests/btrfs/volume_listing.h"
#include "tests/support/test_env.h"

TEST(btrfs_corpus, each_volume_lists_its_tree) {
    int volumes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test_env::data_dir() + "/btrfs-corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sparse_image device(bytes.data(), bytes.size());
        explore_btrfs(device);
        std::string name = entry.path().filename().string();
        if (name != "single" && name != "dup" && name != "xxhash") continue;
        btrfs::btrfs_volume volume({&device});
        std::string text = list_volume(volume).text;
        EXPECT_NE(text.find("folder/regular\tf\t9000\t"), std::string::npos) << entry.path();
        EXPECT_NE(text.find("link\tl\t5\t0o120777\t1\t1577836800.0\t"), std::string::npos) << entry.path();
        ++volumes;
    }
    EXPECT_GT(volumes, 0);
}
