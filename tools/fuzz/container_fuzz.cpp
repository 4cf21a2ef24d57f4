// container_fuzz: libFuzzer target. The input is one image file (VHDX, VHD, VMDK,
// VDI, QCOW2 or raw); its parents and extents are missing. Opening it either
// fails with an error or gives a guest disk, of which a spread of reads either
// fail or fill exactly what was asked, within the disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "base/last_error.h"
#include "disk/container/disk_image.h"
#include "tests/disk/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const container::file_opener no_other_files = [](const std::string&) -> std::unique_ptr<host_file> {
        win32::set_last_error(win32::error_file_not_found);
        return nullptr;
    };
    std::unique_ptr<host_file> guest;
    try {
        guest = container::open_disk_image(std::make_unique<memory_file>(std::vector<std::uint8_t>(data, data + size)),
                                           "fuzz.img", no_other_files);
    } catch (const std::exception&) {
        return 0;
    }
    const std::uint64_t disk = guest->size();
    std::vector<std::uint8_t> buffer(70000);
    for (std::uint64_t i = 0; i < 24; ++i) {
        const std::uint64_t at = i < 16 ? i * 65536 + (i % 3) * 4095 : disk / 8 * (i - 16) + 511;
        std::uint32_t got = 0;
        if (!guest->read_at(at, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got)) continue;
        const std::uint64_t expected = at >= disk ? 0 : std::min<std::uint64_t>(buffer.size(), disk - at);
        if (got != expected) std::abort();
    }
    return 0;
}
