// lvm_metadata_area: the header of an LVM2 metadata area and where in its
// circular buffer the newest metadata text lies.
#pragma once
#include <cstdint>
#include <vector>

#include "disk/lvm/lvm_label.h"

inline constexpr std::uint32_t lvm_mda_header_size = 512;

// A byte range of the PV, from its start.
struct lvm_byte_range {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct lvm_metadata_location {
    // One piece, or two when the text wraps round the buffer's end to its start.
    std::vector<lvm_byte_range> pieces;
    std::uint32_t checksum = 0;
};

// The newest text's location in the area whose header is given (lvm_mda_header_size
// bytes read at area.offset). No pieces for an area that holds no text or is
// marked ignored. Throws lvm_error for a header that is damaged or points outside.
lvm_metadata_location locate_metadata_text(const std::uint8_t* header, const lvm_disk_area& area);
