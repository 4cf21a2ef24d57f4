// Little-endian loads from on-disk byte images.
#pragma once
#include <cstdint>

namespace ext2fs {

inline std::uint16_t load_le16(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Bytes are widened to unsigned before shifting: as a promoted int, a byte of 0x80 or more shifted
// by 24 would reach the sign bit.
inline std::uint32_t load_le32(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace ext2fs
