// luks_crypto: the crypto library's hashes and key derivations as LUKS names
// them. Every cipher, hash and KDF comes from libgcrypt.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gcrypt.h>

#include "disk/luks/secure_bytes.h"

// Checks the library's version and sets up its secure memory, once per
// process (the library keeps that state itself); later calls do nothing.
void start_crypto_library();

// The library's number for a LUKS hash name ("sha256", "sha1", ...); throws
// luks_error naming the hash when it is not one we read.
int luks_hash_algorithm(const std::string& name);

std::size_t hash_length(int algorithm);

// The digest of data under algorithm.
std::vector<std::uint8_t> hash_of(int algorithm, const std::uint8_t* data, std::size_t size);

// PBKDF2 with HMAC of algorithm; throws luks_error when the library refuses.
secure_bytes pbkdf2(int algorithm, const std::uint8_t* secret, std::size_t secret_size,
                    const std::vector<std::uint8_t>& salt, std::uint64_t iterations, std::size_t length);

enum class argon2_kind { argon2i, argon2id };

struct argon2_cost {
    std::uint32_t time = 0;
    std::uint32_t memory_kib = 0;
    std::uint32_t lanes = 0;
};

// Argon2 version 1.3 without secret or associated data.
secure_bytes argon2(argon2_kind kind, const argon2_cost& cost, const std::uint8_t* secret,
                    std::size_t secret_size, const std::vector<std::uint8_t>& salt, std::size_t length);
