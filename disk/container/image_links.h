// image_links: the other files an image names (its parent, its extents), opened
// relative to the image's own folder, with loops and endless chains refused, and
// every name that leads out of the folder refused unless the user allowed it.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disk/container/disk_image.h"
#include "disk/container/table_budget.h"

namespace container {

// What one image and all the files it leads to share: the user's allowances,
// the memory its tables may take, the files opened.
struct image_session {
    file_opener open;
    std::vector<std::string> allowed;  // identities of the paths allowed
    table_budget budget;
    std::vector<std::string> opened;
};

class image_links {
public:
    image_links(std::string path, std::shared_ptr<image_session> session, std::vector<std::string> chain);

    const std::string& path() const noexcept { return path_; }
    table_budget& budget() const noexcept { return session_->budget; }

    // The first of the names that opens (as written in the image: relative to its
    // folder or absolute, '\' or '/'); a missing-file error naming them all when none
    // does. A name that leads out of the folder is refused (refused_image_path)
    // before anything is opened, unless the user allowed it.
    std::unique_ptr<host_file> open_named(const std::string& format, const std::string& what,
                                          const std::vector<std::string>& names,
                                          std::string* opened_path = nullptr) const;
    // The guest disk of a parent image, recognised by content unless raw is forced.
    std::unique_ptr<host_file> open_parent(const std::string& format, const std::vector<std::string>& names,
                                           bool force_raw = false) const;

private:
    std::string resolve(const std::string& name) const;
    // Throws refused_image_path when path may not be opened as it stands; true
    // when the user allowed it.
    bool check_place(const std::string& format, const std::string& what, const std::string& path) const;
    // Throws refused_image_path when the file opened lies outside the folder after all.
    void check_opened(const std::string& format, const std::string& what, const std::string& path,
                      const host_file& file) const;
    std::filesystem::path folder() const;

    std::string path_;
    std::shared_ptr<image_session> session_;
    std::vector<std::string> chain_;  // the children above, outermost first
};

// Opens a container (nullptr when the content is no container format: raw).
std::unique_ptr<host_file> open_container(std::unique_ptr<host_file>& file, const image_links& links);

}  // namespace container
