// volume_facts: what a mounted volume says of itself, for property pages and
// the console tool.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct volume_facts {
    // The file system's name as blkid gives it: "ext2", "ext4", "xfs", "btrfs".
    std::string kind;
    // The label's bytes as they are; empty without one.
    std::string label;
    // "8-4-4-4-12" lowercase hex digits.
    std::string uuid;
    std::uint32_t block_size = 0;
    std::uint64_t size_bytes = 0;
    std::uint64_t free_bytes = 0;
    // What the reader verifies as it reads, each in a few words ("metadata
    // checksums"); empty when it trusts what it reads.
    std::vector<std::string> verified;
    // The subvolume Linux mounts when no subvolume is asked for, its path from the
    // top level and its id ("@/.snapshots/1/snapshot (ID 260)", "top level (ID 5)");
    // empty where the file system has no such choice.
    std::string default_subvolume;
};
