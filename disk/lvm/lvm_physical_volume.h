// lvm_physical_volume: an LVM2 physical volume read from the start of a
// partition or drive: its label and the newest metadata of its volume group.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "disk/lvm/lvm_label.h"
#include "disk/lvm/lvm_volume_group.h"

// Whole sectors of the partition or drive, from its start; false when they
// cannot be read.
class lvm_sector_reader {
public:
    virtual ~lvm_sector_reader() = default;
    virtual bool read(std::uint64_t offset, void* buffer, std::uint32_t length) = 0;
};

struct lvm_physical_volume {
    lvm_pv_label label;
    // No value for a PV in no volume group, or one that keeps no metadata.
    std::optional<lvm_volume_group> vg;
    std::string metadata_text;  // the text vg was read from
};

// Metadata larger than this is damage; LVM2's own areas hold 1 MiB.
inline constexpr std::uint64_t lvm_max_metadata_text = 16u << 20;

// No value when the first sectors hold no label. Of the metadata areas, the
// text with the highest sequence number counts; throws lvm_error when the
// label is damaged or no area gives a text that reads.
std::optional<lvm_physical_volume> read_lvm_physical_volume(lvm_sector_reader& reader, std::uint64_t size);
