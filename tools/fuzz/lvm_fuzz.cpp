// lvm_fuzz: libFuzzer target. The first byte picks the input's kind: 0, the
// start of a physical volume (label, metadata area header, circular buffer);
// anything else, a metadata text alone. Every logical volume found is mapped
// onto the input itself, and every piece it gives must lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "disk/lvm/lvm_error.h"
#include "disk/lvm/lvm_extent_map.h"
#include "disk/lvm/lvm_physical_volume.h"

namespace {

class memory_reader final : public lvm_sector_reader {
public:
    memory_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool read(std::uint64_t offset, void* buffer, std::uint32_t length) override {
        if (offset % lvm_sector_size != 0 || length % lvm_sector_size != 0) std::abort();
        if (offset > size_ || length > size_ - offset) return false;
        std::memcpy(buffer, data_ + offset, length);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

void map_every_volume(const lvm_volume_group& vg, std::uint64_t size) {
    // Every PV of the group is the input itself.
    const lvm_pv_place place{0, 0, size, nullptr};
    const lvm_place_lookup lookup = [&](const std::string&) { return &place; };
    lvm_volume_mapper mapper(vg, lookup);
    for (const lvm_text_lv& lv : vg.lvs) {
        try {
            const lvm_extent_map& map = *mapper.map(lv);
            for (std::uint64_t at = 0, n = 0; at < map.size() && n < 4096; ++n) {
                const lvm_extent_map::piece p = map.locate(at, 1u << 20);
                if (p.length == 0 || p.device != 0 || p.offset > size || p.length > size - p.offset) std::abort();
                at += p.length;
            }
        } catch (const lvm_error&) {}
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    try {
        if (data[0] == 0) {
            memory_reader reader(data + 1, size - 1);
            const auto pv = read_lvm_physical_volume(reader, size - 1);
            if (pv && pv->vg) map_every_volume(*pv->vg, size - 1);
        } else {
            const lvm_volume_group vg =
                volume_group_from_text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            map_every_volume(vg, 1u << 30);
        }
    } catch (const lvm_error&) {}
    return 0;
}
