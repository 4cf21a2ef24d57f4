// mount_registry: the file systems a front end can mount, in the order they are
// tried. The front end builds it for its mode and passes its factory down to the
// drives; a new file system needs only its registration.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "disk/file_system.h"

class partition;

struct file_system_registration {
    // The name the file system goes by: "ext2", "xfs".
    std::string name;
    // Whether the partition's first bytes are this file system's (its magic);
    // reads little and throws nothing.
    std::function<bool(partition&)> recognizes;
    // Mounts it; a refusal is its own to word (a throw, or a refused_file_system).
    file_system_factory mount;
};

class mount_registry {
public:
    void add(file_system_registration registration);

    const std::vector<file_system_registration>& file_systems() const noexcept { return file_systems_; }

    // Mounts with the first registration that recognizes the partition; when
    // none does, with the first of all, so that the partition is refused in its
    // words. A registry of one mounts with it alone, unasked.
    file_system_factory factory() const;

private:
    std::vector<file_system_registration> file_systems_;
};
