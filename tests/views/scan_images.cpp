// Where the scan tests find the images their fixture script made.
#include "tests/views/scan_images.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_env.h"

// Locates the images of the views fixture and looks up inode numbers in its tab-separated
// listings, so that tests have debugfs's numbers to compare with.
std::string views_image(const std::string& name) { return test_env::tmp_dir() + "/views/" + name; }

std::string unreadable_image() {
    std::ifstream in(views_image("unreadable_path.txt"));
    std::string host_path;
    std::getline(in, host_path);
    return test_env::native_path(host_path);
}

std::uint32_t bare_inode_of(const std::string& path) { return listed_inode_of(views_image("bare_inodes.tsv"), path); }

// Compares the whole path and takes the first match. A listing that cannot be opened yields no
// lines, so it ends in the same exception as a path that is not listed.
std::uint32_t listed_inode_of(const std::string& listing, const std::string& path) {
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos && line.substr(0, tab) == path)
            return static_cast<std::uint32_t>(std::stoul(line.substr(tab + 1)));
    }
    throw std::runtime_error("no inode listed for " + path);
}
