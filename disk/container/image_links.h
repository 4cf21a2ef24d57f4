// image_links: the other files an image names (its parent, its extents), opened
// relative to the image's own folder, with loops and endless chains refused.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "disk/container/disk_image.h"

namespace container {

class image_links {
public:
    image_links(std::string path, file_opener open, std::vector<std::string> chain);

    const std::string& path() const noexcept { return path_; }

    // The first of the names that opens (as written in the image: relative to its
    // folder or absolute, '\' or '/'); a missing-file error naming them all when none does.
    std::unique_ptr<host_file> open_named(const std::string& format, const std::string& what,
                                          const std::vector<std::string>& names,
                                          std::string* opened_path = nullptr) const;
    // The guest disk of a parent image, recognised by content unless raw is forced.
    std::unique_ptr<host_file> open_parent(const std::string& format, const std::vector<std::string>& names,
                                           bool force_raw = false) const;

private:
    std::string resolve(const std::string& name) const;

    std::string path_;
    file_opener open_;
    std::vector<std::string> chain_;  // the children above, outermost first
};

// Opens a container (nullptr when the content is no container format: raw).
std::unique_ptr<host_file> open_container(std::unique_ptr<host_file>& file, const image_links& links);

}  // namespace container
