#include "disk/luks/luks2_metadata.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "disk/luks/luks_bytes.h"
#include "disk/luks/luks_error.h"

namespace {

using json = nlohmann::json;

constexpr std::uint32_t keyslot_sector = 512;
constexpr std::uint32_t most_stripes = 65536;
constexpr std::uint64_t most_iterations = 1ull << 32;
constexpr std::uint32_t most_argon2_time = 1024;
constexpr std::uint32_t most_argon2_memory_kib = 4u << 20;
constexpr std::uint32_t most_argon2_lanes = 64;
constexpr std::size_t largest_key = 128;

[[noreturn]] void damaged(const std::string& what) { throw luks_error("LUKS2 metadata: " + what + " is damaged"); }

const json& member(const json& object, const char* name, const std::string& where) {
    if (!object.is_object()) damaged(where);
    const auto it = object.find(name);
    if (it == object.end()) damaged(where + " (no " + name + ")");
    return *it;
}

std::string text_of(const json& object, const char* name, const std::string& where) {
    const json& v = member(object, name, where);
    if (!v.is_string()) damaged(where + " " + name);
    return v.get<std::string>();
}

// A JSON number within [0, limit].
std::uint64_t number_of(const json& object, const char* name, const std::string& where, std::uint64_t limit) {
    const json& v = member(object, name, where);
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > limit) damaged(where + " " + name);
    return v.get<std::uint64_t>();
}

// LUKS2 writes 64-bit sizes and offsets as decimal texts.
std::uint64_t decimal_of(const json& object, const char* name, const std::string& where) {
    const std::string text = text_of(object, name, where);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) damaged(where + " " + name);
    return value;
}

std::vector<std::uint8_t> base64_of(const json& object, const char* name, const std::string& where) {
    return decode_base64(text_of(object, name, where), where + " " + name);
}

luks_keyslot read_keyslot(const std::string& id, const json& k, const luks2_copy& copy, std::uint64_t areas_end) {
    const std::string where = "keyslot " + id;
    luks_keyslot slot;
    slot.id = id;
    slot.key_size = number_of(k, "key_size", where, largest_key);
    if (k.contains("priority")) slot.priority = static_cast<int>(number_of(k, "priority", where, 2));

    const json& af = member(k, "af", where);
    if (text_of(af, "type", where + " af") != "luks1") throw luks_error("LUKS2 " + where + ": anti-forensic split not read");
    slot.stripes = static_cast<std::uint32_t>(number_of(af, "stripes", where + " af", most_stripes));
    slot.af_hash = luks_hash_algorithm(text_of(af, "hash", where + " af"));
    if (slot.stripes == 0) damaged(where + " af stripes");

    const json& area = member(k, "area", where);
    if (text_of(area, "type", where + " area") != "raw")
        throw luks_error("LUKS2 " + where + ": area of type " + text_of(area, "type", where) + " is not read");
    slot.area_offset = decimal_of(area, "offset", where + " area");
    slot.area_size = decimal_of(area, "size", where + " area");
    slot.area_key_size = number_of(area, "key_size", where + " area", largest_key);
    slot.area_cipher = split_cipher_name(text_of(area, "encryption", where + " area"));
    check_cipher(slot.area_cipher, slot.area_key_size);
    // The split key fills whole 512-byte sectors inside the keyslots area, past both headers.
    const std::uint64_t split = std::uint64_t{slot.stripes} * slot.key_size;
    if (slot.area_offset < 2 * copy.header_size || slot.area_offset > areas_end ||
        slot.area_size > areas_end - slot.area_offset || split > slot.area_size ||
        slot.area_offset % keyslot_sector != 0)
        damaged(where + " area");

    const json& kdf = member(k, "kdf", where);
    const std::string kdf_type = text_of(kdf, "type", where + " kdf");
    slot.salt = base64_of(kdf, "salt", where + " kdf");
    if (kdf_type == "pbkdf2") {
        slot.kdf = luks_kdf::pbkdf2;
        slot.kdf_hash = luks_hash_algorithm(text_of(kdf, "hash", where + " kdf"));
        slot.iterations = number_of(kdf, "iterations", where + " kdf", most_iterations - 1);
        if (slot.iterations == 0) damaged(where + " kdf iterations");
    } else if (kdf_type == "argon2i" || kdf_type == "argon2id") {
        slot.kdf = kdf_type == "argon2i" ? luks_kdf::argon2i : luks_kdf::argon2id;
        slot.cost.time = static_cast<std::uint32_t>(number_of(kdf, "time", where + " kdf", most_argon2_time));
        slot.cost.memory_kib =
            static_cast<std::uint32_t>(number_of(kdf, "memory", where + " kdf", most_argon2_memory_kib));
        slot.cost.lanes = static_cast<std::uint32_t>(number_of(kdf, "cpus", where + " kdf", most_argon2_lanes));
        if (slot.cost.time == 0 || slot.cost.lanes == 0 || slot.cost.memory_kib < 8 * slot.cost.lanes)
            damaged(where + " kdf cost");
    } else {
        throw luks_error("LUKS2 " + where + ": key derivation " + kdf_type + " is not read");
    }
    return slot;
}

luks_segment read_segment(const json& s, std::uint64_t device_size, std::uint64_t header_end) {
    const std::string where = "segment 0";
    const std::string type = text_of(s, "type", where);
    if (type != "crypt") throw luks_error("LUKS2 segment of type " + type + " is not read");
    if (s.contains("integrity")) throw luks_error("LUKS2 volume with integrity protection is not read");
    if (s.contains("flags") && s["flags"].is_array() && !s["flags"].empty())
        throw luks_error("LUKS2 volume in reencryption is not read");
    luks_segment segment;
    segment.offset = decimal_of(s, "offset", where);
    segment.iv_tweak = decimal_of(s, "iv_tweak", where);
    segment.cipher = split_cipher_name(text_of(s, "encryption", where));
    segment.sector_size = static_cast<std::uint32_t>(number_of(s, "sector_size", where, 4096));
    const std::uint32_t ss = segment.sector_size;
    if (ss < 512 || (ss & (ss - 1)) != 0) damaged(where + " sector_size");
    if (segment.offset == 0) throw luks_error("LUKS2 header is detached from its data, which is not read");
    if (segment.offset < header_end || segment.offset % ss != 0 || segment.offset >= device_size)
        damaged(where + " offset");
    if (text_of(s, "size", where) != "dynamic") {
        segment.size = decimal_of(s, "size", where);
        if (*segment.size % ss != 0 || *segment.size > device_size - segment.offset) damaged(where + " size");
    }
    return segment;
}

std::vector<std::string> names_in(const json& list, const std::string& where) {
    std::vector<std::string> names;
    if (!list.is_array()) damaged(where);
    for (const json& n : list) {
        if (!n.is_string()) damaged(where);
        names.push_back(n.get<std::string>());
    }
    return names;
}

}  // namespace

luks_header parse_luks2_metadata(const luks2_copy& copy, std::uint64_t device_size) {
    // The JSON text ends at its first NUL; a text filling the area is damaged.
    const auto end = std::find(copy.json.begin(), copy.json.end(), std::uint8_t{0});
    if (end == copy.json.end()) damaged("JSON area");
    json root = json::parse(copy.json.begin(), end, nullptr, false);
    if (root.is_discarded() || !root.is_object()) damaged("JSON text");

    luks_header header;
    header.version = luks_version::luks2;
    header.uuid = copy.uuid;
    header.label = copy.label;

    const json& config = member(root, "config", "config");
    const std::uint64_t json_size = decimal_of(config, "json_size", "config");
    const std::uint64_t keyslots_size = decimal_of(config, "keyslots_size", "config");
    if (json_size != copy.header_size - 4096) damaged("config json_size");
    if (config.contains("requirements")) {
        const json& req = config["requirements"];
        if (req.is_object() && req.contains("mandatory") && req["mandatory"].is_array() && !req["mandatory"].empty())
            throw luks_error("LUKS2 volume needs " + req["mandatory"][0].dump() + ", which is not read");
    }
    if (keyslots_size > device_size || 2 * copy.header_size > device_size - keyslots_size) damaged("config keyslots_size");
    const std::uint64_t areas_end = 2 * copy.header_size + keyslots_size;

    const json& segments = member(root, "segments", "segments");
    if (!segments.is_object() || segments.empty()) damaged("segments");
    if (segments.size() > 1) throw luks_error("LUKS2 volume of more than one segment is not read");
    if (!segments.contains("0")) damaged("segments");
    header.segment = read_segment(segments["0"], device_size, 2 * copy.header_size);

    // The digest that covers segment 0 names the keyslots that hold its key.
    const json& digests = member(root, "digests", "digests");
    if (!digests.is_object()) damaged("digests");
    bool found = false;
    for (const auto& [id, d] : digests.items()) {
        const std::string where = "digest " + id;
        const auto segs = names_in(member(d, "segments", where), where + " segments");
        if (std::find(segs.begin(), segs.end(), "0") == segs.end()) continue;
        if (text_of(d, "type", where) != "pbkdf2") throw luks_error("LUKS2 " + where + " of type " + text_of(d, "type", where) + " is not read");
        header.digest.hash = luks_hash_algorithm(text_of(d, "hash", where));
        header.digest.iterations = number_of(d, "iterations", where, most_iterations - 1);
        header.digest.salt = base64_of(d, "salt", where);
        header.digest.digest = base64_of(d, "digest", where);
        header.digest.keyslots = names_in(member(d, "keyslots", where), where + " keyslots");
        if (header.digest.iterations == 0 || header.digest.digest.empty()) damaged(where);
        found = true;
        break;
    }
    if (!found) damaged("digests (none for segment 0)");

    const json& keyslots = member(root, "keyslots", "keyslots");
    if (!keyslots.is_object()) damaged("keyslots");
    std::vector<std::string> held_by_tokens;
    if (root.contains("tokens") && root["tokens"].is_object())
        for (const auto& [id, t] : root["tokens"].items())
            if (t.is_object() && t.contains("keyslots") && t["keyslots"].is_array())
                for (const json& n : t["keyslots"])
                    if (n.is_string()) held_by_tokens.push_back(n.get<std::string>());
    std::size_t token_only = 0;
    for (const auto& [id, k] : keyslots.items()) {
        if (std::find(header.digest.keyslots.begin(), header.digest.keyslots.end(), id) == header.digest.keyslots.end())
            continue;
        if (text_of(k, "type", "keyslot " + id) != "luks2") continue;
        if (std::find(held_by_tokens.begin(), held_by_tokens.end(), id) != held_by_tokens.end()) ++token_only;
        header.keyslots.push_back(read_keyslot(id, k, copy, areas_end));
    }
    if (header.keyslots.empty()) throw luks_error("LUKS2 volume has no keyslot that a passphrase opens");
    if (token_only == header.keyslots.size())
        throw luks_error("LUKS2 volume opens through a token only (its keyslots are held by tokens), which is not read");
    header.key_size = header.keyslots.front().key_size;
    for (const luks_keyslot& k : header.keyslots)
        if (k.key_size != header.key_size) damaged("keyslot key_size");
    check_cipher(header.segment.cipher, header.key_size);
    if (header.segment.offset < areas_end) damaged("segment 0 offset");
    return header;
}
