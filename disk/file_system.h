// file_system: the base of a partition's file system object.
#pragma once
#include <cstdint>

class partition;

class file_system {
public:
    explicit file_system(partition& owner) : owner_(owner) {}
    virtual ~file_system() = default;
    file_system(const file_system&) = delete;
    file_system& operator=(const file_system&) = delete;

    partition& owner() const noexcept { return owner_; }
    std::uint32_t block_size() const noexcept { return block_size_; }

protected:
    partition& owner_;
    std::uint32_t block_size_ = 0;
};
