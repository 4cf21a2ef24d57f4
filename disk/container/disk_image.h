// disk_image: an image file opened as the disk it holds. Virtual machine containers
// (VHDX, VHD, VMDK, VDI, QCOW2) are recognised by their content, never by the
// file's name; anything else is a raw image, read as it is.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "disk/host_file.h"

namespace container {

using file_opener = std::function<std::unique_ptr<host_file>(const std::string& path)>;

// The guest disk's bytes (kind() says which container, empty for raw). Throws
// win32_error naming the format and what is wrong: a damaged container, a missing
// or looping parent, a refused feature, a file locked by another program.
std::unique_ptr<host_file> open_disk_image(const std::string& path);

// The same for a file open already; the files it names (parents, extents) are
// opened through open, relative names from path's folder.
std::unique_ptr<host_file> open_disk_image(std::unique_ptr<host_file> file, const std::string& path,
                                           const file_opener& open);

}  // namespace container
