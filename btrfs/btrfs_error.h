// btrfs_error: a Btrfs volume that cannot be read as asked: not Btrfs, a feature
// not read, a damaged block that no copy mends, data that fails its checksum.
#pragma once
#include <stdexcept>
#include <string>

namespace btrfs {

class btrfs_error : public std::runtime_error {
public:
    explicit btrfs_error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace btrfs
