// The images of the item list fixture, their listings and their volumes.
#include "tests/views/list_images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ext2/ext2_volume.h"
#include "tests/support/test_env.h"
#include "tests/views/scan_images.h"
#include "views/disk_scan.h"

std::string list_image(const std::string& name) { return test_env::tmp_dir() + "/views_list/" + name; }

std::vector<debugfs_child> debugfs_listing(const std::string& directory) {
    std::ifstream in(list_image(directory + "_listing.tsv"), std::ios::binary);
    // Without this an absent listing would look like an empty directory.
    if (!in) throw std::runtime_error("no listing of " + directory);
    std::vector<debugfs_child> children;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        debugfs_child c{};
        std::string mode;
        // The name is read up to the tab, so it may contain spaces; the fields after it are split
        // at white space.
        std::getline(fields, c.name, '\t');
        fields >> c.inode >> mode >> c.size >> c.mtime;
        // The mode is written in octal: "0100644" becomes 33188. Text that does not start with a
        // number makes stoul throw.
        c.mode = static_cast<std::uint32_t>(std::stoul(mode, nullptr, 8));
        children.push_back(c);
    }
    return children;
}

std::uint32_t list_inode_of(const std::string& path) { return listed_inode_of(list_image("list_inodes.tsv"), path); }

// A report marks the running test as failed but does not stop the constructor, so a caller may
// still meet an empty volume list.
scanned_images::scanned_images(std::vector<std::string> images) : api_(std::move(images)) {
    const error_report fail = [](const std::string& text) { ADD_FAILURE() << text; };
    scan_disks(api_, view_policy_for(program_mode::classic), ext2_volume::mount, disks_, fail);
    scan_partitions(disks_, volumes_, fail);
}
