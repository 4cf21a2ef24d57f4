// anti_forensic: LUKS's anti-forensic split undone: the stripes of a keyslot's
// material merged back into the one key they spread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "disk/luks/secure_bytes.h"

// material holds stripes * key_size bytes; hash is the keyslot's diffusion hash.
secure_bytes merge_anti_forensic(const secure_bytes& material, std::size_t key_size, std::uint32_t stripes, int hash);
