// luks_header: what a LUKS1 or LUKS2 header says, once checked: its keyslots,
// the digest that confirms a volume key, and the one crypt segment to read.
// Everything an image names is checked against the device's size here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/luks/luks_crypto.h"
#include "disk/luks/sector_cipher.h"
#include "disk/partition_bytes.h"

enum class luks_version { luks1 = 1, luks2 = 2 };

enum class luks_kdf { pbkdf2, argon2i, argon2id };

struct luks_keyslot {
    std::string id;  // "0".."7" for LUKS1, the JSON key for LUKS2
    luks_kdf kdf = luks_kdf::pbkdf2;
    int kdf_hash = 0;  // PBKDF2 only
    std::uint64_t iterations = 0;
    argon2_cost cost;
    std::vector<std::uint8_t> salt;
    std::uint64_t area_offset = 0;  // bytes from the header's start
    std::uint64_t area_size = 0;
    cipher_choice area_cipher;
    std::size_t area_key_size = 0;
    std::uint32_t stripes = 0;
    int af_hash = 0;
    std::size_t key_size = 0;  // the volume key's
    int priority = 1;          // 0: tried only when nothing else opens, 2: first
};

struct luks_digest {
    int hash = 0;
    std::uint64_t iterations = 0;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> digest;
    std::vector<std::string> keyslots;  // empty: every keyslot (LUKS1)
};

struct luks_segment {
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> size;  // none: to the device's end
    std::uint64_t iv_tweak = 0;          // the first sector's IV number
    cipher_choice cipher;
    std::uint32_t sector_size = 512;
};

struct luks_header {
    luks_version version = luks_version::luks1;
    std::string uuid;
    std::string label;  // LUKS2 only
    bool from_secondary = false;
    std::vector<luks_keyslot> keyslots;
    luks_digest digest;
    luks_segment segment;
    std::size_t key_size = 0;
};

// The version whose magic starts these bytes (at least 8 of them), if any.
std::optional<luks_version> luks_magic(const std::uint8_t* first, std::size_t size);

// Reads and checks the header at the start of device: LUKS1's, or LUKS2's
// primary and secondary (the newer intact one). Throws luks_error saying what
// is damaged or not read (integrity, reencryption, a detached header, ...).
luks_header read_luks_header(partition_bytes& device);

// One of the sizes LUKS2 allows a header copy: 16 KiB to 4 MiB, powers of two.
bool is_luks2_header_size(std::uint64_t size);

// "LUKS2" or "LUKS1".
std::string luks_version_name(luks_version version);
