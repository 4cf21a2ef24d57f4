// sector_cipher: dm-crypt's sector decryption for the ciphers LUKS volumes
// use: aes-xts-plain64, aes-xts-plain, aes-cbc-plain64, aes-cbc-plain and
// aes-cbc-essiv:HASH. Each sector's IV comes from its number counted in
// 512-byte units, whatever the sector size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <gcrypt.h>

#include "disk/luks/secure_bytes.h"

// "aes" and "xts-plain64" as the header names them: throws luks_error naming
// the cipher when it is not one of those read.
struct cipher_choice {
    std::string cipher;  // "aes"
    std::string mode;    // "xts-plain64", "cbc-essiv:sha256", ...
};

// Splits LUKS2's "aes-xts-plain64" at its first dash.
cipher_choice split_cipher_name(const std::string& encryption);

// Throws luks_error when the cipher, its mode or the key size is not read.
void check_cipher(const cipher_choice& choice, std::size_t key_size);

class sector_cipher {
public:
    // The key goes into the library's secure memory and is wiped there.
    sector_cipher(const cipher_choice& choice, const secure_bytes& key);
    ~sector_cipher();
    sector_cipher(const sector_cipher&) = delete;
    sector_cipher& operator=(const sector_cipher&) = delete;

    // Decrypts whole sectors of sector_size in place; the first has IV number
    // first_iv, each next one sector_size / 512 more. Threads may call at once.
    bool decrypt(std::uint8_t* data, std::size_t size, std::uint32_t sector_size, std::uint64_t first_iv);

private:
    void iv_for(std::uint64_t number, std::uint8_t* iv);

    enum class iv_kind { plain, plain64, essiv };
    gcry_cipher_hd_t cipher_ = nullptr;
    gcry_cipher_hd_t essiv_ = nullptr;
    iv_kind iv_ = iv_kind::plain64;
    std::mutex mutex_;
};
