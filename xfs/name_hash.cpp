// name_hash: four bytes at a time, seven-bit rotations.
#include "xfs/name_hash.h"

namespace {
// n must be 1 to 31, as a shift by 32 is undefined.
std::uint32_t rotate_left(std::uint32_t v, unsigned n) { return (v << n) | (v >> (32 - n)); }
}  // namespace

std::uint32_t directory_name_hash(std::string_view name) noexcept {
    // Unsigned, so that bytes from 0x80 up are not sign-extended into the hash.
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t n = name.size();
    std::uint32_t hash = 0;
    for (; n >= 4; n -= 4, p += 4)
        hash = (std::uint32_t{p[0]} << 21) ^ (std::uint32_t{p[1]} << 14) ^ (std::uint32_t{p[2]} << 7) ^ p[3] ^
               rotate_left(hash, 7 * 4);
    // The remaining bytes rotate the hash by 7 bits each; "ab" alone gives 0x30e2, and an empty
    // name 0.
    switch (n) {
    case 3: return (std::uint32_t{p[0]} << 14) ^ (std::uint32_t{p[1]} << 7) ^ p[2] ^ rotate_left(hash, 7 * 3);
    case 2: return (std::uint32_t{p[0]} << 7) ^ p[1] ^ rotate_left(hash, 7 * 2);
    case 1: return p[0] ^ rotate_left(hash, 7);
    default: return hash;
    }
}
