#include "base/crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define FENNROOK_CRC32C_INSTRUCTION 1
#endif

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

std::uint32_t crc32c_by_table(std::uint32_t crc, const std::uint8_t* p, std::size_t length) noexcept {
    for (std::size_t i = 0; i < length; ++i) crc = castagnoli_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef FENNROOK_CRC32C_INSTRUCTION
// SSE4.2's crc32 computes CRC-32C itself, eight bytes at a time: a replayed
// journal is checksummed whole, and the table would take most of the mount.
__attribute__((target("sse4.2"))) std::uint32_t crc32c_by_instruction(std::uint32_t crc, const std::uint8_t* p,
                                                                      std::size_t length) noexcept {
    std::uint64_t c = crc;
    for (; length >= 8; p += 8, length -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
    }
    auto c32 = static_cast<std::uint32_t>(c);
    for (; length > 0; ++p, --length) c32 = _mm_crc32_u8(c32, *p);
    return c32;
}
#endif

}  // namespace

std::uint32_t crc32_of(const std::uint8_t* bytes, std::size_t length) noexcept {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = ieee_table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t crc32c(std::uint32_t crc, const void* bytes, std::size_t length) noexcept {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
#ifdef FENNROOK_CRC32C_INSTRUCTION
    static const bool has_instruction = __builtin_cpu_supports("sse4.2");
    if (has_instruction) return crc32c_by_instruction(crc, p, length);
#endif
    return crc32c_by_table(crc, p, length);
}
