// Errors of the virtual-disk containers: each names the format and what is wrong,
// carried by win32_error so that every front end reports them as it reports any
// failed read.
#pragma once
#include <cstdint>
#include <string>

#include "base/win32_error.h"

namespace container {

inline constexpr std::uint32_t error_sharing_violation = 32;
inline constexpr std::uint32_t error_not_supported = 50;
// A named file that is no regular file (a pipe, a device, a FIFO).
inline constexpr std::uint32_t error_bad_file_type = 222;

// A structure that cannot be what the format writes: the image is damaged.
[[noreturn]] void throw_damaged(const std::string& format, const std::string& what);
// A valid image using a feature this reader refuses (encryption, zstd, ...).
[[noreturn]] void throw_refused(const std::string& format, const std::string& what);

}  // namespace container

namespace container {

// A file an image names that lies outside the image's own folder, or is no
// regular file: not opened unless the user allows this path for the run.
class refused_image_path : public win32::win32_error {
public:
    refused_image_path(const std::string& message, std::string path)
        : win32::win32_error(message, error_not_supported), path_(std::move(path)) {}
    // The path as it would be opened, for the user to allow.
    const std::string& path() const noexcept { return path_; }
    // The message without the system's words for the code.
    std::string message() const { return std::runtime_error::what(); }

private:
    std::string path_;
};

}  // namespace container
