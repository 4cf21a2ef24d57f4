// ext2_fuzz: libFuzzer target. The input is a bare ext2 image; it is mounted,
// every directory walked and every regular file read, within bounds, in
// modern mode and then in classic mode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_explorer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exploration_limits limits;
    limits.directories = 200;
    limits.records_per_directory = 20000;
    limits.bytes_per_file = 1u << 18;
    for (program_mode mode : {program_mode::modern, program_mode::classic}) {
        memory_device device(std::vector<std::uint8_t>(data, data + size));
        explore_volume(device, limits, mode);
    }
    return 0;
}
