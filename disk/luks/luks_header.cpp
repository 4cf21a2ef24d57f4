/*
 * Turns the raw header at the start of a device into a luks_header whose offsets and sizes have
 * been checked. read_luks_header looks at the magic and sends version 1 to read_luks1, which
 * decodes fixed offsets, and everything else to read_luks2. The latter gathers up to two
 * checksummed copies, picks one and hands its JSON to parse_luks2_metadata. A copy that is missing
 * or damaged gives an empty optional so that the other can still serve; when nothing usable is
 * left, luks_error is thrown.
 */
#include "disk/luks/luks_header.h"

#include <cstring>

#include "disk/container/byte_reads.h"
#include "disk/luks/luks2_metadata.h"
#include "disk/luks/luks_bytes.h"
#include "disk/luks/luks_error.h"

using container::load_be16;
using container::load_be32;
using container::load_be64;

namespace {

constexpr std::uint8_t primary_magic[6] = {'L', 'U', 'K', 'S', 0xBA, 0xBE};
// The secondary copy spells the first four letters backwards, so neither copy can be taken for the
// other.
constexpr std::uint8_t secondary_magic[6] = {'S', 'K', 'U', 'L', 0xBA, 0xBE};
constexpr std::uint32_t sector = 512;

// LUKS1's header: 592 bytes, big-endian, eight keyslots of 48 bytes from 208.
constexpr std::size_t luks1_header_size = 592;
constexpr std::size_t luks1_slot_count = 8;
constexpr std::size_t luks1_slots_at = 208;
constexpr std::size_t luks1_slot_size = 48;
constexpr std::uint32_t luks1_slot_active = 0x00AC71F3;
constexpr std::uint32_t luks1_slot_inactive = 0x0000DEAD;
constexpr std::size_t luks1_digest_size = 20;
constexpr std::size_t luks1_salt_size = 32;
constexpr std::uint32_t most_stripes = 65536;

// LUKS2's binary header: 4096 bytes, then its JSON area, hdr_size in all.
constexpr std::size_t luks2_binary_size = 4096;
constexpr std::size_t luks2_csum_at = 448;
constexpr std::size_t luks2_csum_size = 64;

// h must hold the full 592 bytes: the last of the eight slots starts at 208 + 7 * 48 = 544 and
// ends exactly there.
luks_header read_luks1(partition_bytes& device, const std::vector<std::uint8_t>& h) {
    luks_header header;
    header.version = luks_version::luks1;
    header.segment.cipher = {fixed_text(&h[8], 32), fixed_text(&h[40], 32)};
    const std::string hash_name = fixed_text(&h[72], 32);
    const int hash = luks_hash_algorithm(hash_name);
    const std::uint32_t payload = load_be32(&h[104]);
    header.key_size = load_be32(&h[108]);
    if (header.key_size == 0 || header.key_size > 64) throw luks_error("LUKS1 key size out of range");
    // Throws for a cipher and key size that could not be decrypted, before a slot copies them.
    check_cipher(header.segment.cipher, header.key_size);
    header.digest.hash = hash;
    header.digest.digest.assign(&h[112], &h[112] + luks1_digest_size);
    header.digest.salt.assign(&h[132], &h[132] + luks1_salt_size);
    header.digest.iterations = load_be32(&h[164]);
    header.uuid = fixed_text(&h[168], 40);
    const auto device_size = static_cast<std::uint64_t>(device.size());
    if (payload == 0) throw luks_error("LUKS1 header is detached from its data, which is not read");
    // Stored as a count of 512-byte sectors: 4096 gives byte 2097152. It is widened to 64 bits
    // before the multiplication, as a 32-bit product would wrap from 4 GiB on.
    header.segment.offset = std::uint64_t{payload} * sector;
    if (header.segment.offset >= device_size) throw luks_error("LUKS1 data lies past the end of the volume");
    for (std::size_t i = 0; i < luks1_slot_count; ++i) {
        const std::uint8_t* s = &h[luks1_slots_at + i * luks1_slot_size];
        const std::uint32_t state = load_be32(s);
        // Skipped slots leave no gap in header.keyslots, so a slot is known by its id and not by
        // its place in the vector: with slots 0 and 3 active, id "3" sits at index 1.
        if (state == luks1_slot_inactive) continue;
        if (state != luks1_slot_active) throw luks_error("LUKS1 keyslot " + std::to_string(i) + " is damaged");
        luks_keyslot slot;
        slot.id = std::to_string(i);
        slot.kdf = luks_kdf::pbkdf2;
        // LUKS1 names one hash for the whole header, which serves the derivation, the
        // anti-forensic split and the digest alike.
        slot.kdf_hash = hash;
        slot.af_hash = hash;
        slot.iterations = load_be32(s + 4);
        slot.salt.assign(s + 8, s + 8 + luks1_salt_size);
        slot.stripes = load_be32(s + 44);
        slot.area_offset = std::uint64_t{load_be32(s + 40)} * sector;
        // The area is encrypted with a key as long as the volume key, and with the volume's own
        // cipher; LUKS1 has no separate fields for them.
        slot.key_size = slot.area_key_size = header.key_size;
        slot.area_cipher = header.segment.cipher;
        // Comes before the size computation: with at most 65536 stripes of at most 64 bytes, an
        // area stays within 4 MiB.
        if (slot.stripes == 0 || slot.stripes > most_stripes || slot.iterations == 0)
            throw luks_error("LUKS1 keyslot " + slot.id + " is damaged");
        // Rounded up to whole sectors: 4000 stripes of a 24-byte key make 96000 bytes, which is
        // 187.5 sectors, so 188 sectors or 96256 bytes.
        slot.area_size = (std::uint64_t{slot.stripes} * header.key_size + sector - 1) / sector * sector;
        // Key material has to lie between the header and the data. The start is compared with the
        // data offset first, so the subtraction in the last test cannot wrap below zero.
        if (slot.area_offset < luks1_header_size || slot.area_offset > header.segment.offset ||
            slot.area_size > header.segment.offset - slot.area_offset)
            throw luks_error("LUKS1 keyslot " + slot.id + " lies outside its header");
        header.keyslots.push_back(std::move(slot));
    }
    if (header.digest.iterations == 0) throw luks_error("LUKS1 digest is damaged");
    return header;
}

// One LUKS2 header copy at offset, its checksum checked; none when it is
// missing or damaged (the reason kept in why).
std::optional<luks2_copy> read_luks2_copy(partition_bytes& device, std::uint64_t offset, const std::uint8_t* magic,
                                          std::string& why) {
    const auto device_size = static_cast<std::uint64_t>(device.size());
    // The offset test comes first so that the subtraction cannot wrap. This return and the next
    // leave why empty, which read_luks2 takes to mean that there was no header here to call
    // damaged.
    if (offset >= device_size || device_size - offset < luks2_binary_size) return std::nullopt;
    std::vector<std::uint8_t> binary = read_luks_range(device, offset, luks2_binary_size, "header");
    if (std::memcmp(binary.data(), magic, 6) != 0 || load_be16(&binary[6]) != 2) return std::nullopt;
    luks2_copy copy;
    copy.header_size = load_be64(&binary[8]);
    copy.sequence = load_be64(&binary[16]);
    copy.label = fixed_text(&binary[24], 48);
    copy.uuid = fixed_text(&binary[168], 40);
    copy.offset = load_be64(&binary[256]);
    const std::string checksum_name = fixed_text(&binary[72], 32);
    // Nothing is checksummed yet, so the size is held to the allowed values before it decides how
    // much is read: at most 4 MiB. A copy also records its own offset, which rules out one that
    // was moved or copied elsewhere.
    if (!is_luks2_header_size(copy.header_size) || copy.offset != offset) {
        why = "LUKS2 header at " + std::to_string(offset) + " is damaged";
        return std::nullopt;
    }
    if (copy.header_size > device_size - offset) {
        why = "LUKS2 header at " + std::to_string(offset) + " lies past the end of the volume";
        return std::nullopt;
    }
    std::vector<std::uint8_t> whole = read_luks_range(device, offset, copy.header_size, "header");
    // The checksum covers the binary header and the JSON area with its own field zeroed, so the
    // stored value is set aside before the field is cleared.
    std::vector<std::uint8_t> stored(whole.begin() + luks2_csum_at, whole.begin() + luks2_csum_at + luks2_csum_size);
    std::memset(&whole[luks2_csum_at], 0, luks2_csum_size);
    int algorithm = 0;
    try {
        algorithm = luks_hash_algorithm(checksum_name);
    } catch (const luks_error&) {
        why = "LUKS2 header checksum " + checksum_name + " is not read";
        return std::nullopt;
    }
    const std::vector<std::uint8_t> sum = hash_of(algorithm, whole.data(), whole.size());
    // Only as many bytes as the hash yields are compared: 32 of the 64 for sha256. The length test
    // keeps the comparison inside the field.
    if (sum.size() > luks2_csum_size || std::memcmp(sum.data(), stored.data(), sum.size()) != 0) {
        why = "LUKS2 header at " + std::to_string(offset) + " fails its checksum";
        return std::nullopt;
    }
    // The JSON area goes on with its padding: a 16384-byte copy gives 12288 bytes.
    copy.json.assign(whole.begin() + luks2_binary_size, whole.end());
    return copy;
}

// The chosen copy is the intact one with the higher sequence number, or the only intact one.
luks_header read_luks2(partition_bytes& device) {
    std::string why_primary;
    std::string why_secondary;
    std::optional<luks2_copy> primary = read_luks2_copy(device, 0, primary_magic, why_primary);
    std::optional<luks2_copy> secondary;
    // The secondary follows the primary; with the primary unreadable its size is
    // not known, so each size the format allows is tried.
    if (primary) {
        secondary = read_luks2_copy(device, primary->header_size, secondary_magic, why_secondary);
    } else {
        // Doubles from 16 KiB to 4 MiB, nine offsets at most, and stops at the first intact copy.
        for (std::uint64_t s = 16384; s <= (4u << 20) && !secondary; s *= 2)
            secondary = read_luks2_copy(device, s, secondary_magic, why_secondary);
    }
    const luks2_copy* chosen = nullptr;
    // On equal sequence numbers the primary wins; with 7 in the primary and 8 in the secondary, an
    // update reached only the secondary, and that one is used.
    if (primary && secondary)
        chosen = secondary->sequence > primary->sequence ? &*secondary : &*primary;
    else if (primary)
        chosen = &*primary;
    else if (secondary)
        chosen = &*secondary;
    // An empty reason means that no LUKS2 magic and version were found at the start, so there is
    // no more precise message to pass on.
    if (!chosen)
        throw luks_error(why_primary.empty() ? std::string("LUKS2 header is damaged, and so is its secondary copy")
                                             : why_primary + ", and its secondary copy cannot be read");
    luks_header header = parse_luks2_metadata(*chosen, static_cast<std::uint64_t>(device.size()));
    header.from_secondary = secondary && chosen == &*secondary;
    return header;
}

}  // namespace

std::optional<luks_version> luks_magic(const std::uint8_t* first, std::size_t size) {
    // Eight bytes are the six of the magic and the two of the big-endian version read below.
    if (size < 8 || std::memcmp(first, primary_magic, 6) != 0) return std::nullopt;
    const std::uint16_t version = load_be16(first + 6);
    if (version == 1) return luks_version::luks1;
    if (version == 2) return luks_version::luks2;
    return std::nullopt;
}

luks_header read_luks_header(partition_bytes& device) {
    // Long enough for a complete LUKS1 header, so read_luks1 needs no second read. A device
    // shorter than 592 bytes ends here with luks_error.
    const std::vector<std::uint8_t> first = read_luks_range(device, 0, luks1_header_size, "header");
    const auto version = luks_magic(first.data(), first.size());
    if (version == luks_version::luks1) return read_luks1(device, first);
    // A LUKS2 volume whose primary header is gone is still found by its secondary.
    return read_luks2(device);
}

bool is_luks2_header_size(std::uint64_t size) {
    for (std::uint64_t s = 16384; s <= (4u << 20); s *= 2)
        if (size == s) return true;
    return false;
}

std::string luks_version_name(luks_version version) { return version == luks_version::luks2 ? "LUKS2" : "LUKS1"; }
