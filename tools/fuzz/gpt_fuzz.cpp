// gpt_fuzz: libFuzzer target. The input is a disk image; its GUID partition
// table is decoded and encoded as the extended layout, and every partition
// given must lie inside the usable sectors and the disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/drive_layout_ex.h"
#include "disk/gpt_layout.h"
#include "disk/mbr_layout.h"
#include "tests/disk/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    memory_file image(std::vector<std::uint8_t>(data, data + size));
    if (!has_protective_mbr(image)) {
        encode_drive_layout_ex(read_image_layout(image), 0);
        return 0;
    }
    const gpt_layout table = read_gpt_layout(image);
    if (!table.found) return 0;
    if (table.sector_size != gpt_sector_size && table.sector_size != gpt_large_sector_size) std::abort();
    const std::uint64_t sectors = size / table.sector_size;
    std::uint32_t last_number = 0;
    for (const gpt_partition& p : table.partitions) {
        const gpt_entry& e = p.entry;
        if (e.first_lba > e.last_lba || e.first_lba < table.header.first_usable_lba ||
            e.last_lba > table.header.last_usable_lba || e.last_lba >= sectors || p.number <= last_number ||
            p.slot >= table.header.entry_count)
            std::abort();
        last_number = p.number;
    }
    const std::vector<std::uint8_t> layout = encode_drive_layout_ex(table);
    if (layout.size() != win32::layout_ex_header_size + table.partitions.size() * win32::layout_ex_entry_size)
        std::abort();
    return 0;
}
