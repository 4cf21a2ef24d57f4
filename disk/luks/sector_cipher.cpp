/*
 * Decrypts AES sectors in XTS or CBC mode through libgcrypt. check_cipher and the constructor both
 * rely on parse_mode, so a header can be refused early by the same rules that later open the
 * cipher. decrypt then asks iv_for for a fresh IV before each sector, as sectors are encrypted
 * independently of one another. The handles carry state between calls, which is why the mutex is
 * held for a whole run of sectors.
 */
#include "disk/luks/sector_cipher.h"

#include <cstring>

#include "base/little_endian.h"
#include "disk/luks/luks_crypto.h"
#include "disk/luks/luks_error.h"

namespace {

constexpr std::size_t aes_block = 16;
constexpr std::uint32_t iv_unit = 512;

struct cipher_mode {
    bool xts = false;
    std::string iv;          // "plain64", "plain", "essiv"
    std::string essiv_hash;  // for essiv
};

// The mode is split after its chaining prefix: "cbc-essiv:sha256" gives CBC, "essiv" and the hash
// "sha256". ESSIV is accepted with CBC only, so "xts-essiv:sha256" is refused.
cipher_mode parse_mode(const cipher_choice& choice) {
    const auto refused = [&] { return luks_error("cipher " + choice.cipher + "-" + choice.mode + " is not read"); };
    if (choice.cipher != "aes") throw refused();
    cipher_mode parsed;
    const std::string& m = choice.mode;
    std::string iv;
    if (m.rfind("xts-", 0) == 0) {
        parsed.xts = true;
        iv = m.substr(4);
    } else if (m.rfind("cbc-", 0) == 0) {
        iv = m.substr(4);
    } else {
        throw refused();
    }
    if (iv == "plain64" || iv == "plain") {
        parsed.iv = iv;
    } else if (!parsed.xts && iv.rfind("essiv:", 0) == 0) {
        parsed.iv = "essiv";
        parsed.essiv_hash = iv.substr(6);
    } else {
        throw refused();
    }
    return parsed;
}

// Zero means that AES has no such key length; callers test for it.
int aes_of(std::size_t key_bytes) {
    switch (key_bytes) {
        case 16: return GCRY_CIPHER_AES128;
        case 24: return GCRY_CIPHER_AES192;
        case 32: return GCRY_CIPHER_AES256;
        default: return 0;
    }
}

}  // namespace

cipher_choice split_cipher_name(const std::string& encryption) {
    const auto dash = encryption.find('-');
    // Without a dash the mode stays empty, which parse_mode refuses.
    if (dash == std::string::npos) return {encryption, ""};
    return {encryption.substr(0, dash), encryption.substr(dash + 1)};
}

void check_cipher(const cipher_choice& choice, std::size_t key_size) {
    const cipher_mode parsed = parse_mode(choice);
    if (!parsed.essiv_hash.empty()) luks_hash_algorithm(parsed.essiv_hash);
    // An XTS key is two AES keys end to end, so 64 bytes mean AES-256. The remainder test is
    // needed because halving rounds down: 33 bytes would otherwise pass as 16.
    if (aes_of(parsed.xts ? key_size / 2 : key_size) == 0 || (parsed.xts && key_size % 2 != 0))
        throw luks_error("cipher " + choice.cipher + "-" + choice.mode + " with a " + std::to_string(key_size * 8) +
                         "-bit key is not read");
}

sector_cipher::sector_cipher(const cipher_choice& choice, const secure_bytes& key) {
    start_crypto_library();
    check_cipher(choice, key.size());
    const cipher_mode parsed = parse_mode(choice);
    iv_ = parsed.iv == "plain" ? iv_kind::plain : parsed.iv == "plain64" ? iv_kind::plain64 : iv_kind::essiv;
    const int algorithm = aes_of(parsed.xts ? key.size() / 2 : key.size());
    const int mode = parsed.xts ? GCRY_CIPHER_MODE_XTS : GCRY_CIPHER_MODE_CBC;
    if (gcry_cipher_open(&cipher_, algorithm, mode, GCRY_CIPHER_SECURE) != 0 ||
        gcry_cipher_setkey(cipher_, key.data(), key.size()) != 0) {
        // The destructor does not run when a constructor throws, so handles are closed by hand on
        // each failure. libgcrypt ignores a null handle here, which covers an open that failed.
        gcry_cipher_close(cipher_);
        throw luks_error("the crypto library refused the volume's cipher");
    }
    if (iv_ == iv_kind::essiv) {
        // ESSIV: each IV is the sector number encrypted under the hash of the key.
        const int hash = luks_hash_algorithm(parsed.essiv_hash);
        secure_bytes salt(hash_length(hash));
        gcry_md_hash_buffer(hash, salt.data(), key.data(), key.size());
        // The digest's length selects the AES variant: sha256 gives 32 bytes and AES-256, while
        // sha1 gives 20, which fits none and is refused.
        const int essiv_algorithm = aes_of(salt.size());
        if (essiv_algorithm == 0 ||
            gcry_cipher_open(&essiv_, essiv_algorithm, GCRY_CIPHER_MODE_ECB, GCRY_CIPHER_SECURE) != 0 ||
            gcry_cipher_setkey(essiv_, salt.data(), salt.size()) != 0) {
            gcry_cipher_close(essiv_);
            gcry_cipher_close(cipher_);
            throw luks_error("cipher " + choice.cipher + "-" + choice.mode + " is not read");
        }
    }
}

sector_cipher::~sector_cipher() {
    gcry_cipher_close(essiv_);
    gcry_cipher_close(cipher_);
}

// The number goes in little-endian with the rest of the block zero. "plain" keeps its low 32 bits
// only, so 0x100000001 is written as 1; the other kinds keep all 64. ESSIV then encrypts the block
// in place.
void sector_cipher::iv_for(std::uint64_t number, std::uint8_t* iv) {
    std::memset(iv, 0, aes_block);
    if (iv_ == iv_kind::plain)
        store_le32(iv, static_cast<std::uint32_t>(number));
    else
        store_le64(iv, number);
    if (iv_ == iv_kind::essiv) gcry_cipher_encrypt(essiv_, iv, aes_block, nullptr, 0);
}

bool sector_cipher::decrypt(std::uint8_t* data, std::size_t size, std::uint32_t sector_size, std::uint64_t first_iv) {
    if (sector_size < iv_unit || sector_size % iv_unit != 0 || size % sector_size != 0) return false;
    // Setting the IV and decrypting are two calls on one handle; another thread between them would
    // replace the IV.
    const std::lock_guard lock(mutex_);
    std::uint64_t number = first_iv;
    for (std::size_t done = 0; done < size; done += sector_size) {
        std::uint8_t iv[aes_block];
        iv_for(number, iv);
        // On failure the sectors before this one are already plaintext, so the caller must discard
        // the whole buffer.
        if (gcry_cipher_setiv(cipher_, iv, aes_block) != 0 ||
            gcry_cipher_decrypt(cipher_, data + done, sector_size, nullptr, 0) != 0)
            return false;
        // A 4096-byte sector advances the number by 8.
        number += sector_size / iv_unit;
    }
    return true;
}
