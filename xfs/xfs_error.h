// xfs_error: an XFS volume, or one structure of it, that cannot be read as it stands.
#pragma once
#include <stdexcept>
#include <string>

class xfs_error : public std::runtime_error {
public:
    explicit xfs_error(const std::string& message) : std::runtime_error(message) {}
};
