// Where the scan tests find the images their fixture script made.
#pragma once
#include <cstdint>
#include <string>

// An image of the views fixture, as the program under test opens it.
std::string views_image(const std::string& name);

// A file the test user cannot read (access denied when opened).
std::string unreadable_image();

// The inode number debugfs gave the path of the bare image ("/usr/bin").
std::uint32_t bare_inode_of(const std::string& path);

// The inode number of a path in a fixture's listing of "path<TAB>inode" lines.
std::uint32_t listed_inode_of(const std::string& listing, const std::string& path);
