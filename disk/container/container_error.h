// Errors of the virtual-disk containers: each names the format and what is wrong,
// carried by win32_error so that every front end reports them as it reports any
// failed read.
#pragma once
#include <cstdint>
#include <string>

namespace container {

inline constexpr std::uint32_t error_sharing_violation = 32;
inline constexpr std::uint32_t error_not_supported = 50;

// A structure that cannot be what the format writes: the image is damaged.
[[noreturn]] void throw_damaged(const std::string& format, const std::string& what);
// A valid image using a feature this reader refuses (encryption, zstd, ...).
[[noreturn]] void throw_refused(const std::string& format, const std::string& what);

}  // namespace container
