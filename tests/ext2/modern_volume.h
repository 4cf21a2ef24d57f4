// A modern volume mounted from an image made in memory, and the reads its tests
// share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "base/program_mode.h"
#include "disk/block_caching.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "disk/refused_file_system.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_builder.h"

inline const std::string corrupt = ", may be your filesystem corrupt.";

// A drive of one bare modern volume, mounted through the modern factory.
class modern_volume {
public:
    explicit modern_volume(const std::vector<std::uint8_t>& image)
        : device_(image), disk_(device_, ext2_volume::mount_factory({program_mode::modern}), program_mode::modern) {
        disk_.open(drive_number{0});
    }
    // The refusal, "" when the volume mounted.
    std::string refusal() const {
        const auto* refused = dynamic_cast<const refused_file_system*>(disk_.partition(0).fs());
        return refused ? refused->reason().what() : "";
    }
    ext2_volume& volume() const { return dynamic_cast<ext2_volume&>(*disk_.partition(0).fs()); }
    memory_device& device() { return device_; }

private:
    memory_device device_;
    physical_disk disk_;
};

inline volume_builder modern_builder(std::uint32_t block_size = 1024) {
    return volume_builder(block_size, 512, 64, 256);
}

inline std::string pattern(std::size_t size, int seed = 0) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
    return bytes;
}

inline std::string read_all(ext2_volume& volume, std::uint32_t n, block_caching caching = block_caching::off) {
    ext2_file_reader reader(volume, caching);
    reader.open(inode_number{n});
    std::string bytes(reader.size(), '\x5A');
    reader.read(0, reader.size(), bytes.data());
    return bytes;
}

// What opening and reading inode n says: "" when it reads.
inline std::string read_outcome(ext2_volume& volume, std::uint32_t n) {
    try {
        read_all(volume, n);
        return "";
    } catch (const ext2fs::ext2fs_error& e) {
        return e.what();
    }
}
