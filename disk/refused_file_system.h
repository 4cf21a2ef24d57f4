// refused_file_system: what a partition holds when its file system was refused
// at mounting and the scan is to go on with the partition after it.
#pragma once
#include <utility>

#include "base/ext2fs_error.h"
#include "disk/file_system.h"

class refused_file_system : public file_system {
public:
    refused_file_system(partition& owner, ext2fs::ext2fs_error reason)
        : file_system(owner), reason_(std::move(reason)) {}

    const ext2fs::ext2fs_error& reason() const noexcept { return reason_; }

private:
    ext2fs::ext2fs_error reason_;
};
