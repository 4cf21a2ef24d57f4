/*
 * Writes small disk images byte by byte and supplies the mount functions that tests hand to a
 * disk. A test takes a path from scratch_path, which clears any file left there, then lays down a
 * boot record and contents, both through write_bytes. Writes only overwrite or extend, so their
 * order matters just where they overlap.
 */
#include "tests/disk/test_images.h"

#include <filesystem>
#include <fstream>

#include "tests/support/test_env.h"

void write_bytes(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    { std::ofstream touch(path, std::ios::binary | std::ios::app); }
    // Opening for in and out fails on a missing file and keeps an existing one's contents, hence
    // the append open before it.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_boot_record(const std::string& path, std::uint64_t sector, const std::vector<mbr_slot>& slots) {
    std::string record(512, '\0');
    for (std::size_t i = 0; i < slots.size() && i < 4; ++i) {
        // Slots are 16 bytes each from byte 446, so slot 1 starts at 462. Fields left unset stay
        // zero, and slots past the fourth are ignored.
        char* p = record.data() + 446 + i * 16;
        p[4] = static_cast<char>(slots[i].type);
        for (int b = 0; b < 4; ++b) {
            p[8 + b] = static_cast<char>(slots[i].start >> (8 * b));
            p[12 + b] = static_cast<char>(slots[i].count >> (8 * b));
        }
    }
    record[510] = '\x55';
    record[511] = '\xAA';
    write_bytes(path, sector * 512, record);
}

std::string scratch_path(const std::string& name) {
    const std::string dir = test_env::tmp_dir() + "/disk-scratch";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    std::filesystem::remove(path);
    return path;
}

std::unique_ptr<file_system> mount_nothing(partition& owner) { return std::make_unique<file_system>(owner); }

std::unique_ptr<file_system> mount_with_1k_blocks(partition& owner) {
    owner.set_block_size(1024);
    return std::make_unique<file_system>(owner);
}
