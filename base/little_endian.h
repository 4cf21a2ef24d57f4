// Little-endian loads and stores on on-disk byte images.
#pragma once
#include <cstdint>

inline std::uint16_t load_le16(const std::uint8_t* p) noexcept {
    // The bytes are promoted to int before the shift, so the high one is not lost.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned first; as an int, a top byte of 0x80 or more would be shifted
// into the sign bit. The bytes 78 56 34 12 give 0x12345678.
inline std::uint32_t load_le32(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t load_le64(const std::uint8_t* p) noexcept {
    return std::uint64_t{load_le32(p)} | std::uint64_t{load_le32(p + 4)} << 32;
}

inline void store_le32(std::uint8_t* p, std::uint32_t v) noexcept {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Low half first, so p needs room for eight bytes, at any alignment.
inline void store_le64(std::uint8_t* p, std::uint64_t v) noexcept {
    store_le32(p, static_cast<std::uint32_t>(v));
    store_le32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
