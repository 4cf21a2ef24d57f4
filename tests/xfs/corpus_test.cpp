// The fuzz corpus read as the fuzz target reads it: the undamaged volumes list
// whole, the damaged ones are refused or listed, and none crashes (under ASan).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_env.h"
#include "tests/xfs/block_list_image.h"
#include "tests/xfs/tree_listing.h"
#include "xfs/xfs_volume.h"

namespace {

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(corpus, every_input_is_read_within_bounds) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test_env::data_dir() + "/xfs-corpus")) {
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> data = file_bytes(entry.path());
        block_list_image device(data.data(), data.size());
        if (name.find("damaged") == std::string::npos) {
            xfs_volume volume(device, name);
            std::string listing = tree_listing(volume);
            EXPECT_NE(listing.find("node/entry_with_a_fairly_long_name_1500\tf"), std::string::npos);
            EXPECT_NE(listing.find("long link\tl"), std::string::npos);
        } else {
            explore_xfs(device);
        }
        ++inputs;
    }
    EXPECT_GE(inputs, 4);
}

}  // namespace
