// disk_image: an image file opened as the disk it holds. Virtual machine containers
// (VHDX, VHD, VMDK, VDI, QCOW2) are recognised by their content, never by the
// file's name; anything else is a raw image, read as it is.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disk/host_file.h"

namespace container {

using file_opener = std::function<std::unique_ptr<host_file>(const std::string& path)>;

// What the user allowed for this run. A parent, backing file or extent opens
// only when it is a regular file in its image's folder or below it, or one of
// these paths (as the user gave them, or as a refusal named them).
struct image_open_options {
    std::vector<std::string> allowed_paths;
};

// The guest disk's bytes (kind() says which container, empty for raw). Throws
// win32_error naming the format and what is wrong: a damaged container, a missing
// or looping parent, a refused feature, a file locked by another program; a
// refused_image_path for a file it names outside its folder. The files opened
// beside the image, in the order opened, go to other_files when given.
std::unique_ptr<host_file> open_disk_image(const std::string& path, const image_open_options& options = {},
                                           std::vector<std::string>* other_files = nullptr);

// The same for a file open already; the files it names (parents, extents) are
// opened through open, relative names from path's folder.
std::unique_ptr<host_file> open_disk_image(std::unique_ptr<host_file> file, const std::string& path,
                                           const file_opener& open, const image_open_options& options = {},
                                           std::vector<std::string>* other_files = nullptr);

// The container as a listing names it: the kind, and the files read for it
// when there are more than the image ("differencing VHDX: a.vhdx, base.vhdx").
std::string container_text(const std::string& kind, const std::string& image,
                           const std::vector<std::string>& other_files);

}  // namespace container
