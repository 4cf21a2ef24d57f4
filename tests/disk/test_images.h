// Small disk images written by the tests themselves, for layouts no
// partitioning tool will make (loops, endless chains, entries past the end).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/file_system.h"
#include "disk/partition.h"
#include "tests/support/test_env.h"

struct mbr_slot {
    std::uint8_t type;
    std::uint32_t start;
    std::uint32_t count;
};

// Writes a boot record with up to four slots at the given sector of the file
// (created or extended as needed).
void write_boot_record(const std::string& path, std::uint64_t sector, const std::vector<mbr_slot>& slots);

// Writes bytes at an offset of the file.
void write_bytes(const std::string& path, std::uint64_t offset, const std::string& bytes);

// An image that the disk fixture made with sfdisk and mke2fs.
inline std::string disk_fixture(const std::string& name) { return test_env::fixture_file("disk", name); }

// A fresh path under the test's temporary folder.
std::string scratch_path(const std::string& name);

// A file system that mounts nothing: the partition stays as its device made it.
std::unique_ptr<file_system> mount_nothing(partition& owner);

// One that sets a block size of 1 KiB, which gives the partition its cache.
std::unique_ptr<file_system> mount_with_1k_blocks(partition& owner);
