// file_system: the base of a partition's file system object, and the factory
// that mounts one on a partition being made.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class partition;

class file_system {
public:
    explicit file_system(partition& owner) : owner_(owner) {}
    virtual ~file_system() = default;
    file_system(const file_system&) = delete;
    file_system& operator=(const file_system&) = delete;

    partition& owner() const noexcept { return owner_; }
    std::uint32_t block_size() const noexcept { return block_size_; }
    // The file system's name as the user knows it ("ext4", "XFS"), for the
    // partition's type text; empty when the mount does not say.
    virtual std::string kind_name() const { return {}; }

protected:
    partition& owner_;
    std::uint32_t block_size_ = 0;
};

// Mounts the file system of a partition that is being made; the real program
// passes the ext2 mount with the program's mode, tests may pass their own.
using file_system_factory = std::function<std::unique_ptr<file_system>(partition&)>;
