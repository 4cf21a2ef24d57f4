// locked_luks_volume: what a LUKS partition holds while it is locked: no file
// system, only its version for its row ("LUKS2 encrypted volume, locked") and,
// when its header was refused, the reason.
#pragma once
#include <string>
#include <utility>

#include "disk/file_system.h"
#include "disk/luks/luks_header.h"

class locked_luks_volume : public file_system {
public:
    locked_luks_volume(partition& owner, luks_version version, std::string refusal)
        : file_system(owner), version_(version), refusal_(std::move(refusal)) {}

    luks_version version() const noexcept { return version_; }
    // Empty when the volume only waits for its passphrase.
    const std::string& refusal() const noexcept { return refusal_; }

private:
    luks_version version_;
    std::string refusal_;
};

// "LUKS2 encrypted volume" and, locked, ", locked" after it.
std::string luks_type_name(luks_version version, bool locked);
