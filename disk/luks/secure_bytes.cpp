/*
 * Holds secrets in libgcrypt's secure memory and overwrites them before giving it back. A buffer
 * has one owner at a time: moves empty the source, and release leaves an empty object that can be
 * released again without effect.
 */
#include "disk/luks/secure_bytes.h"

#include <cstring>
#include <new>
#include <utility>

#include "disk/luks/luks_crypto.h"

namespace {

void wipe(std::uint8_t* data, std::size_t size) noexcept {
    // Through a volatile pointer, so the stores are not left out as dead.
    volatile std::uint8_t* p = data;
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

}  // namespace

secure_bytes::secure_bytes(std::size_t size) : size_(size) {
    if (size == 0) return;
    // The secure pool must be set up before the first allocation, and a key buffer may be the
    // first use of the library.
    start_crypto_library();
    data_ = static_cast<std::uint8_t*>(gcry_calloc_secure(size, 1));
    if (!data_) {
        size_ = 0;
        throw std::bad_alloc();
    }
}

secure_bytes::secure_bytes(const void* data, std::size_t size) : secure_bytes(size) {
    if (size) std::memcpy(data_, data, size);
}

secure_bytes::~secure_bytes() { release(); }

secure_bytes::secure_bytes(secure_bytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

secure_bytes& secure_bytes::operator=(secure_bytes&& other) noexcept {
    if (this != &other) {
        // The old secret is wiped before the pointer is replaced; the self-move test keeps that
        // from destroying the value being moved.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void secure_bytes::shrink(std::size_t size) noexcept {
    if (size >= size_) return;
    // The tail is wiped now because release covers only size_ bytes, and the allocation itself is
    // not reduced.
    wipe(data_ + size, size_ - size);
    size_ = size;
}

void secure_bytes::release() noexcept {
    if (!data_) return;
    wipe(data_, size_);
    gcry_free(data_);
    data_ = nullptr;
    size_ = 0;
}

// Differences are gathered over the full length without an early exit, so the time taken does not
// tell where the first mismatch lies. A size of zero compares equal.
bool same_secret_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) noexcept {
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < size; ++i) diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}
