// Where the tree tests find the images of their fixture script, and what debugfs said of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An image of the views_tree fixture, as the program under test opens it.
std::string tree_fixture_image(const std::string& name);
// The inode number debugfs gave a path of the first volume ("/usr/bin").
std::uint32_t first_inode_of(const std::string& path);
// The lines of a listing the fixture script wrote.
std::vector<std::string> tree_listing(const std::string& name);
