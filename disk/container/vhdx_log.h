// The VHDX log: when a header names an active log, the writes its entries hold
// are laid over the file in memory, as the format requires before the headers'
// regions are read; nothing is written back.
#pragma once
#include <cstdint>
#include <memory>

#include "disk/host_file.h"

namespace container {

struct vhdx_log_place {
    std::uint64_t offset;
    std::uint32_t length;
    std::uint8_t guid[16];
};

// The file with the active sequence of the log replayed over it; the file itself
// when the log holds no valid sequence.
std::unique_ptr<host_file> replay_vhdx_log(std::unique_ptr<host_file> file, const vhdx_log_place& log);

}  // namespace container
