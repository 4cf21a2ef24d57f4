/*
 * Computes a CRC-32 byte by byte through a 256-entry table built at compile time, so callers need
 * no set-up step before the first call.
 */
#include "disk/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> make_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> table = make_table();

}  // namespace

std::uint32_t crc32_of(const std::uint8_t* bytes, std::size_t length) noexcept {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    // For an empty range the two inversions cancel, giving 0.
    return c ^ 0xFFFFFFFFu;
}
