// secure_bytes: key material in the crypto library's secure memory (locked
// where the platform allows), wiped when it goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

class secure_bytes {
public:
    secure_bytes() = default;
    // Zeroed; throws std::bad_alloc when secure memory is exhausted.
    explicit secure_bytes(std::size_t size);
    secure_bytes(const void* data, std::size_t size);
    ~secure_bytes();
    secure_bytes(secure_bytes&& other) noexcept;
    secure_bytes& operator=(secure_bytes&& other) noexcept;
    secure_bytes(const secure_bytes&) = delete;
    secure_bytes& operator=(const secure_bytes&) = delete;

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    // Shortens without moving; the bytes cut off are wiped.
    void shrink(std::size_t size) noexcept;

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// True when both hold the same bytes, compared in time that does not depend on where they differ.
bool same_secret_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) noexcept;
