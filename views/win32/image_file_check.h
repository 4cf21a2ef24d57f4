// image_file_check: whether a path given as a disk image can be read as a file
// at all, and why not, before it becomes a drive: a missing file ends the
// drive scan, and a folder fails as the drive it was to be.
#pragma once
#include <optional>
#include <string>

// The reason the file at this UTF-8 path cannot be an image, in words; nothing
// when it opens for reading.
std::optional<std::string> image_file_problem(const std::string& path);
