#include "disk/luks/volume_key.h"

#include <algorithm>
#include <vector>

#include "disk/luks/anti_forensic.h"
#include "disk/luks/luks_bytes.h"
#include "disk/luks/luks_crypto.h"
#include "disk/luks/luks_error.h"
#include "disk/luks/sector_cipher.h"

namespace {

constexpr std::uint32_t keyslot_sector = 512;

secure_bytes derived_key(const luks_keyslot& slot, const secure_bytes& secret) {
    switch (slot.kdf) {
        case luks_kdf::pbkdf2:
            return pbkdf2(slot.kdf_hash, secret.data(), secret.size(), slot.salt, slot.iterations, slot.area_key_size);
        case luks_kdf::argon2i:
            return argon2(argon2_kind::argon2i, slot.cost, secret.data(), secret.size(), slot.salt, slot.area_key_size);
        case luks_kdf::argon2id:
            break;
    }
    return argon2(argon2_kind::argon2id, slot.cost, secret.data(), secret.size(), slot.salt, slot.area_key_size);
}

std::optional<secure_bytes> open_keyslot(const luks_header& header, partition_bytes& device, const luks_keyslot& slot,
                                         const secure_bytes& secret) {
    const secure_bytes key = derived_key(slot, secret);
    // The split key's sectors, counted from the area's start for their IVs.
    const std::uint64_t sectors = (std::uint64_t{slot.stripes} * slot.key_size + keyslot_sector - 1) / keyslot_sector;
    std::vector<std::uint8_t> sealed =
        read_luks_range(device, slot.area_offset, sectors * keyslot_sector, "keyslot " + slot.id + " area");
    secure_bytes material(sealed.data(), sealed.size());
    std::fill(sealed.begin(), sealed.end(), std::uint8_t{0});
    sector_cipher cipher(slot.area_cipher, key);
    if (!cipher.decrypt(material.data(), material.size(), keyslot_sector, 0))
        throw luks_error("LUKS keyslot " + slot.id + " cannot be decrypted");
    secure_bytes candidate = merge_anti_forensic(material, slot.key_size, slot.stripes, slot.af_hash);
    if (!digest_confirms(header, candidate)) return std::nullopt;
    return candidate;
}

}  // namespace

bool digest_confirms(const luks_header& header, const secure_bytes& key) {
    const luks_digest& d = header.digest;
    const secure_bytes computed = pbkdf2(d.hash, key.data(), key.size(), d.salt, d.iterations, d.digest.size());
    return same_secret_bytes(computed.data(), d.digest.data(), d.digest.size());
}

std::optional<secure_bytes> open_volume_key(const luks_header& header, partition_bytes& device,
                                            const secure_bytes& secret, const keyslot_progress& progress) {
    // High priority first, then normal; those marked to be ignored last.
    std::vector<const luks_keyslot*> order;
    for (const luks_keyslot& k : header.keyslots) order.push_back(&k);
    std::stable_sort(order.begin(), order.end(), [](const luks_keyslot* a, const luks_keyslot* b) {
        const auto rank = [](int p) { return p == 2 ? 0 : p == 1 ? 1 : 2; };
        return rank(a->priority) < rank(b->priority);
    });
    for (const luks_keyslot* slot : order) {
        if (progress) progress(*slot);
        if (auto key = open_keyslot(header, device, *slot, secret)) return key;
    }
    return std::nullopt;
}
