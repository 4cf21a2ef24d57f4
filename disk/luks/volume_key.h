// volume_key: a LUKS volume's key recovered from a passphrase or key file:
// each keyslot tried in its priority's order, its key confirmed by the digest.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "disk/luks/luks_header.h"
#include "disk/luks/secure_bytes.h"
#include "disk/partition_bytes.h"

// Told before each keyslot's key derivation, which may take seconds (Argon2).
using keyslot_progress = std::function<void(const luks_keyslot& slot)>;

// The volume key, or none when no keyslot opens with secret. Throws
// luks_error when a keyslot's area cannot be read.
std::optional<secure_bytes> open_volume_key(const luks_header& header, partition_bytes& device,
                                            const secure_bytes& secret, const keyslot_progress& progress = {});

// True when key is the volume's key, as its digest says.
bool digest_confirms(const luks_header& header, const secure_bytes& key);
