// xfs_fuzz: libFuzzer target. The input is an XFS device as a list of 4 KiB
// blocks (tests/xfs/block_list_image.h); the volume is mounted and listed whole,
// every file read, within bounds.
#include <cstddef>
#include <cstdint>

#include "tests/xfs/block_list_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    block_list_image device(data, size);
    explore_xfs(device);
    return 0;
}
