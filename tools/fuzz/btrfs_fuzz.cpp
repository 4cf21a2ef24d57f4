// btrfs_fuzz: libFuzzer target. The input is a Btrfs device as a list of 4 KiB
// blocks (tests/btrfs/sparse_image.h); the volume is opened, every folder
// walked and every file read, within bounds: as given, and with its
// checksums made to match, so that changes reach the items behind them.
#include <cstddef>
#include <cstdint>

#include "tests/btrfs/sparse_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sparse_image device(data, size);
    explore_btrfs(device);
    sparse_image resealed(data, size);
    resealed.recompute_checksums();
    explore_btrfs(resealed);
    return 0;
}
