// Reads from an image file that must succeed in full, and big-endian fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "disk/host_file.h"

namespace container {

// Exactly length bytes at offset, or a damaged-image error naming the format and
// the structure (what) when the file fails or ends first.
void read_exact(host_file& file, std::uint64_t offset, void* buffer, std::uint32_t length, const std::string& format,
                const char* what);
// The same into a buffer of its own, made only once the length is known to fit
// the file: a 64-bit length, so that no table size is cut down to 32 bits.
std::vector<std::uint8_t> read_bytes(host_file& file, std::uint64_t offset, std::uint64_t length,
                                     const std::string& format, const char* what);

inline std::uint16_t load_be16(const std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint32_t load_be32(const std::uint8_t* p) noexcept {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::uint64_t load_be64(const std::uint8_t* p) noexcept {
    return std::uint64_t{load_be32(p)} << 32 | load_be32(p + 4);
}

}  // namespace container
