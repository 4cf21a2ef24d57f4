// luks_unlocker: the front end's part in unlocking a LUKS volume found by the
// scan: it tries the keys it was given, or asks for one, and gives back the
// volume key (open_volume_key), or none to leave the volume locked.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "disk/luks/luks_header.h"
#include "disk/luks/secure_bytes.h"
#include "disk/partition_bytes.h"

struct luks_unlock_request {
    std::string volume_name;  // the label it would have: "Harddisk0_Partition3"
    std::uint32_t drive = 0;
    std::uint32_t number = 0;
    const luks_header& header;
    partition_bytes& device;  // its raw bytes, header first
};

using luks_unlocker = std::function<std::optional<secure_bytes>(const luks_unlock_request& request)>;
