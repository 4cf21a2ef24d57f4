// luks2_metadata: a LUKS2 header copy's JSON metadata read into a luks_header:
// its keyslots, the digest of segment 0, and that segment. What the format
// allows but we do not read (integrity, reencryption, tokens alone) is refused
// by name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "disk/luks/luks_header.h"

struct luks2_copy {
    std::uint64_t header_size = 0;
    std::uint64_t sequence = 0;
    std::uint64_t offset = 0;
    std::string label;
    std::string uuid;
    std::vector<std::uint8_t> json;  // the JSON area, NUL-padded
};

// Throws luks_error saying what is damaged or not read.
luks_header parse_luks2_metadata(const luks2_copy& copy, std::uint64_t device_size);
