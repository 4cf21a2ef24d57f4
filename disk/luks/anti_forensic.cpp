#include "disk/luks/anti_forensic.h"

#include <algorithm>

#include "disk/luks/luks_crypto.h"
#include "disk/luks/luks_error.h"

namespace {

// Each digest-sized piece becomes the hash of its index (big-endian) and itself.
void diffuse(secure_bytes& block, int hash) {
    const std::size_t digest_size = hash_length(hash);
    secure_bytes input(4 + digest_size);
    secure_bytes digest(digest_size);
    for (std::size_t at = 0, index = 0; at < block.size(); at += digest_size, ++index) {
        const std::size_t piece = std::min(digest_size, block.size() - at);
        input.data()[0] = static_cast<std::uint8_t>(index >> 24);
        input.data()[1] = static_cast<std::uint8_t>(index >> 16);
        input.data()[2] = static_cast<std::uint8_t>(index >> 8);
        input.data()[3] = static_cast<std::uint8_t>(index);
        std::copy_n(block.data() + at, piece, input.data() + 4);
        gcry_md_hash_buffer(hash, digest.data(), input.data(), 4 + piece);
        std::copy_n(digest.data(), piece, block.data() + at);
    }
}

}  // namespace

secure_bytes merge_anti_forensic(const secure_bytes& material, std::size_t key_size, std::uint32_t stripes, int hash) {
    if (stripes == 0 || key_size == 0 || material.size() < std::uint64_t{stripes} * key_size)
        throw luks_error("LUKS keyslot material is shorter than its stripes");
    secure_bytes key(key_size);
    for (std::uint32_t s = 0; s + 1 < stripes; ++s) {
        const std::uint8_t* stripe = material.data() + std::size_t{s} * key_size;
        for (std::size_t i = 0; i < key_size; ++i) key.data()[i] ^= stripe[i];
        diffuse(key, hash);
    }
    const std::uint8_t* last = material.data() + std::size_t{stripes - 1} * key_size;
    for (std::size_t i = 0; i < key_size; ++i) key.data()[i] ^= last[i];
    return key;
}
