/*
 * Passes hashing and key derivation to libgcrypt and turns its refusals into luks_error. The
 * library has to be set up before it is used, so the name lookup and both derivations call
 * start_crypto_library first. hash_length and hash_of do not: they expect an algorithm number from
 * luks_hash_algorithm, which has done it. Derived keys come back in secure_bytes, plain digests in
 * an ordinary vector.
 */
#include "disk/luks/luks_crypto.h"

#include <cstring>

#include "disk/luks/luks_error.h"

namespace {

constexpr std::size_t secure_pool_bytes = 1u << 20;

// A KDF handle closed on every path.
class kdf_handle {
public:
    explicit kdf_handle(gcry_kdf_hd_t h) : h_(h) {}
    ~kdf_handle() { gcry_kdf_close(h_); }
    kdf_handle(const kdf_handle&) = delete;
    kdf_handle& operator=(const kdf_handle&) = delete;
    gcry_kdf_hd_t get() const noexcept { return h_; }

private:
    gcry_kdf_hd_t h_;
};

}  // namespace

void start_crypto_library() {
    // The order below matters: the version check starts the library's own set-up, the secure pool
    // must exist before secure memory is asked for, and the finished mark comes last because this
    // test relies on it.
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
    if (!gcry_check_version(GCRYPT_VERSION)) throw luks_error("the crypto library is older than the program needs");
    // Secure memory may be unlockable without rights: it still is wiped on release.
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    gcry_control(GCRYCTL_INIT_SECMEM, secure_pool_bytes, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

int luks_hash_algorithm(const std::string& name) {
    start_crypto_library();
    static constexpr struct {
        const char* name;
        int algorithm;
    } known[] = {{"sha1", GCRY_MD_SHA1},     {"sha224", GCRY_MD_SHA224},       {"sha256", GCRY_MD_SHA256},
                 {"sha384", GCRY_MD_SHA384}, {"sha512", GCRY_MD_SHA512},       {"ripemd160", GCRY_MD_RMD160},
                 {"whirlpool", GCRY_MD_WHIRLPOOL}, {"sha3-256", GCRY_MD_SHA3_256}, {"sha3-512", GCRY_MD_SHA3_512}};
    // A hash in the table can still be disabled in the library at hand, for instance by its FIPS
    // mode; it then ends in the same error as an unknown name.
    for (const auto& k : known)
        if (name == k.name && gcry_md_test_algo(k.algorithm) == 0) return k.algorithm;
    throw luks_error("hash '" + name + "' is not read");
}

std::size_t hash_length(int algorithm) { return gcry_md_get_algo_dlen(algorithm); }

std::vector<std::uint8_t> hash_of(int algorithm, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out(hash_length(algorithm));
    gcry_md_hash_buffer(algorithm, out.data(), data, size);
    return out;
}

secure_bytes pbkdf2(int algorithm, const std::uint8_t* secret, std::size_t secret_size,
                    const std::vector<std::uint8_t>& salt, std::uint64_t iterations, std::size_t length) {
    start_crypto_library();
    // The upper limit keeps the cast to unsigned long below lossless where that type has 32 bits,
    // as on Windows.
    if (iterations == 0 || iterations > 0xFFFFFFFFu) throw luks_error("PBKDF2 iteration count out of range");
    secure_bytes out(length);
    // An empty secret is allowed by the format; the library wants a pointer all the same.
    const std::uint8_t none = 0;
    if (gcry_kdf_derive(secret_size ? secret : &none, secret_size, GCRY_KDF_PBKDF2, algorithm, salt.data(),
                        salt.size(), static_cast<unsigned long>(iterations), length, out.data()) != 0)
        throw luks_error("PBKDF2 failed");
    return out;
}

secure_bytes argon2(argon2_kind kind, const argon2_cost& cost, const std::uint8_t* secret,
                    std::size_t secret_size, const std::vector<std::uint8_t>& salt, std::size_t length) {
    start_crypto_library();
    // The library reads these by position: output length, passes, memory in KiB, lanes.
    unsigned long params[4] = {static_cast<unsigned long>(length), cost.time, cost.memory_kib, cost.lanes};
    gcry_kdf_hd_t raw = nullptr;
    const std::uint8_t none = 0;
    const int subalgo = kind == argon2_kind::argon2id ? GCRY_KDF_ARGON2ID : GCRY_KDF_ARGON2I;
    if (gcry_kdf_open(&raw, GCRY_KDF_ARGON2, subalgo, params, 4, secret_size ? secret : &none, secret_size,
                      salt.data(), salt.size(), nullptr, 0, nullptr, 0) != 0)
        throw luks_error("Argon2 refused its parameters");
    // Owned only once the open has succeeded, so the destructor never closes a null handle, and
    // the throws below still release the Argon2 memory.
    const kdf_handle handle(raw);
    secure_bytes out(length);
    // With no thread callbacks given, the library computes the lanes one after another in the
    // calling thread.
    if (gcry_kdf_compute(handle.get(), nullptr) != 0 || gcry_kdf_final(handle.get(), length, out.data()) != 0)
        throw luks_error("Argon2 failed");
    return out;
}
