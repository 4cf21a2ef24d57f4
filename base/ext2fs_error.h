// ext2fs::ext2fs_error: a file system that is not ext2, not supported, or
// inconsistent: a fault of the data read, so a runtime error.
#pragma once
#include <stdexcept>
#include <string>

namespace ext2fs {

class ext2fs_error : public std::runtime_error {
public:
    explicit ext2fs_error(const std::string& message) : std::runtime_error(message) {}
    ~ext2fs_error() override = default;

    // The message followed directly by ", may be your filesystem corrupt."; composed once.
    const char* what() const noexcept override;
    // The message alone, as it was raised.
    const char* message() const noexcept { return std::runtime_error::what(); }

private:
    mutable std::string full_text_;
};

}  // namespace ext2fs
