/*
 * Computes block and data checksums of the four kinds and compares them with the bytes stored on
 * disk. A kind outside the enum has size 0, is named by its number and matches nothing.
 */
#include "btrfs/checksum.h"

#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"

#define XXH_INLINE_ALL
#include <xxhash.h>
#include <gcrypt.h>

namespace btrfs {

std::uint32_t checksum_size(checksum_kind kind) {
    switch (kind) {
        case checksum_kind::crc32c: return 4;
        case checksum_kind::xxhash64: return 8;
        case checksum_kind::sha256:
        case checksum_kind::blake2b: return 32;
    }
    return 0;
}

std::string checksum_name(checksum_kind kind) {
    switch (kind) {
        case checksum_kind::crc32c: return "crc32c";
        case checksum_kind::xxhash64: return "xxhash64";
        case checksum_kind::sha256: return "sha256";
        case checksum_kind::blake2b: return "blake2b";
    }
    return "unknown (" + std::to_string(static_cast<unsigned>(kind)) + ")";
}

bool checksum_matches(checksum_kind kind, const void* bytes, std::size_t length, const std::uint8_t* stored) {
    std::uint8_t computed[8];
    switch (kind) {
        case checksum_kind::crc32c:
            // crc32c returns the raw register, so the final inversion is done here; store_le32
            // fixes the byte order, so the memcmp holds on any host.
            store_le32(computed, ~crc32c(~0u, bytes, length));
            return std::memcmp(computed, stored, 4) == 0;
        case checksum_kind::xxhash64:
            store_le64(computed, XXH64(bytes, length, 0));
            return std::memcmp(computed, stored, 8) == 0;
        case checksum_kind::sha256:
        case checksum_kind::blake2b: {
            // Btrfs stores the 256-bit form of BLAKE2b, so both kinds fill 32 bytes.
            int algorithm = kind == checksum_kind::sha256 ? GCRY_MD_SHA256 : GCRY_MD_BLAKE2B_256;
            std::uint8_t digest[32];
            gcry_md_hash_buffer(algorithm, digest, bytes, length);
            return std::memcmp(digest, stored, 32) == 0;
        }
    }
    return false;
}

}  // namespace btrfs
