/*
 * Computes reflected CRCs from two tables built at compile time, one per polynomial. crc32_of
 * inverts the register before and after, while crc32_raw and crc32c take and return it as it
 * stands, so a caller can carry it from buffer to buffer. On x86-64 with GCC or Clang, crc32c asks
 * the processor once for SSE4.2 and then takes the instruction path, which splits long buffers
 * into three streams and leaves the rest to crc32c_single. Both paths must give the same register
 * for the same bytes.
 */
#include "base/crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define FENNROOK_CRC32C_INSTRUCTION 1
#endif

namespace {

// Entry n is what the register's low byte n turns into after eight shifts, low bit first. For n =
// 128, seven shifts bring the bit down to 1 and the eighth yields the polynomial itself, so
// table[128] equals it.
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
__attribute__((target("sse4.2"))) std::uint32_t crc32c_single(std::uint64_t c, const std::uint8_t* p,
                                                              std::size_t length) noexcept {
    // memcpy lets p have any alignment, and x86's little-endian load feeds the bytes in memory
    // order, as the byte loop below does for the last seven or fewer.
    for (; length >= 8; p += 8, length -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
    }
    auto c32 = static_cast<std::uint32_t>(c);
    for (; length > 0; ++p, --length) c32 = _mm_crc32_u8(c32, *p);
    return c32;
}

// One instruction's result waits three cycles for the last: three streams
// over three pieces of a buffer keep it busy. The pieces are joined again by
// the register's linearity: crc(x, B) = crc(x, zeros of B's length) ^ crc(0, B).
constexpr std::size_t stream_bytes = 1360;

// crc(x, stream_bytes zeros) for any x, by the register's four bytes.
struct zeros_shift {
    std::array<std::array<std::uint32_t, 256>, 4> table{};

    zeros_shift() {
        static constexpr std::uint8_t zeros[stream_bytes] = {};
        // table[i][b] is the register that starts with b in byte i and zeros elsewhere, after a
        // whole piece of zeros. A full register is the XOR of its four bytes' entries: 0x01020304
        // takes table[0][4], table[1][3], table[2][2] and table[3][1].
        for (int i = 0; i < 4; ++i)
            for (std::uint32_t b = 0; b < 256; ++b) table[i][b] = crc32c_single(b << (8 * i), zeros, stream_bytes);
    }
    std::uint32_t operator()(std::uint32_t x) const noexcept {
        return table[0][x & 0xFF] ^ table[1][(x >> 8) & 0xFF] ^ table[2][(x >> 16) & 0xFF] ^ table[3][x >> 24];
    }
};

__attribute__((target("sse4.2"))) std::uint32_t crc32c_by_instruction(std::uint32_t crc, const std::uint8_t* p,
                                                                      std::size_t length) noexcept {
    if (length >= 3 * stream_bytes) {
        // Built once, at the first buffer of 4080 bytes or more, since filling it takes 1024 runs
        // over a piece of zeros. Shorter buffers never pay for it.
        static const zeros_shift shift;
        for (; length >= 3 * stream_bytes; p += 3 * stream_bytes, length -= 3 * stream_bytes) {
            // Only the first stream carries the incoming register. The other two start at zero, as
            // the joining formula requires.
            std::uint64_t a = crc, b = 0, c = 0;
            // stream_bytes must stay a multiple of 8 (1360 is 170 words), or the last word of each
            // piece would run into the next.
            for (std::size_t i = 0; i < stream_bytes; i += 8) {
                std::uint64_t wa, wb, wc;
                std::memcpy(&wa, p + i, 8);
                std::memcpy(&wb, p + stream_bytes + i, 8);
                std::memcpy(&wc, p + 2 * stream_bytes + i, 8);
                a = _mm_crc32_u64(a, wa);
                b = _mm_crc32_u64(b, wb);
                c = _mm_crc32_u64(c, wc);
            }
            // The first piece is followed by two others, so its register is shifted twice, the
            // second's once and the third's not at all. A buffer of 10000 bytes takes two rounds,
            // 8160 bytes, and leaves 1840 for crc32c_single.
            crc = shift(shift(static_cast<std::uint32_t>(a)) ^ static_cast<std::uint32_t>(b)) ^
                  static_cast<std::uint32_t>(c);
        }
    }
    return crc32c_single(crc, p, length);
}
#endif

}  // namespace

std::uint32_t crc32_of(const std::uint8_t* bytes, std::size_t length) noexcept {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = ieee_table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    // An empty buffer gives 0, because the two inversions cancel out.
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t crc32_raw(std::uint32_t crc, const void* bytes, std::size_t length) noexcept {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < length; ++i) crc = ieee_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t crc32c(std::uint32_t crc, const void* bytes, std::size_t length) noexcept {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
#ifdef FENNROOK_CRC32C_INSTRUCTION
    // The target attribute only lets the compiler emit the instruction. Running it on a processor
    // without SSE4.2 would fault, hence the test at run time.
    static const bool has_instruction = __builtin_cpu_supports("sse4.2");
    if (has_instruction) return crc32c_by_instruction(crc, p, length);
#endif
    return crc32c_by_table(crc, p, length);
}
