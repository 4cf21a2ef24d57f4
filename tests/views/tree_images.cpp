// Where the tree tests find the images of their fixture script.
#include "tests/views/tree_images.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_env.h"

namespace {

// Builds paths into the tree fixture's folder, for the images tests open and for the listings they
// read inode numbers and expected lines from.
std::string fixture_file(const std::string& name) { return test_env::tmp_dir() + "/views_tree/" + name; }

}  // namespace

std::string tree_fixture_image(const std::string& name) { return test_env::native_path(fixture_file(name)); }

// A path that is not listed fails the test without stopping it, and the caller goes on with 0,
// which scan_subdirectories takes as the root directory.
std::uint32_t first_inode_of(const std::string& path) {
    std::ifstream in(fixture_file("first_inodes.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (line.substr(0, tab) == path) return static_cast<std::uint32_t>(std::stoul(line.substr(tab + 1)));
    }
    ADD_FAILURE() << "no inode listed for " << path;
    return 0;
}

// A missing listing and an empty one both fail the test, so a comparison cannot pass on two empty
// lists unnoticed.
std::vector<std::string> tree_listing(const std::string& name) {
    std::ifstream in(fixture_file(name), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    EXPECT_FALSE(lines.empty()) << name;
    return lines;
}
