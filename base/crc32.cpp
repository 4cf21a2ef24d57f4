#include "base/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> make_table(std::uint32_t polynomial) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? polynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> ieee_table = make_table(0xEDB88320u);
constexpr std::array<std::uint32_t, 256> castagnoli_table = make_table(0x82F63B78u);

}  // namespace

std::uint32_t crc32_of(const std::uint8_t* bytes, std::size_t length) noexcept {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = ieee_table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t crc32_raw(std::uint32_t crc, const void* bytes, std::size_t length) noexcept {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < length; ++i) crc = ieee_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t crc32c(std::uint32_t crc, const void* bytes, std::size_t length) noexcept {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < length; ++i) crc = castagnoli_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}
