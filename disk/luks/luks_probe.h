// luks_probe: whether a partition or drive starts a LUKS volume, by the
// primary header's magic or, where that was lost, a LUKS2 secondary's.
#pragma once
#include <optional>

#include "disk/luks/luks_header.h"
#include "disk/partition_bytes.h"

std::optional<luks_version> find_luks_header(partition_bytes& device);
