#include "disk/container/damaged_signature.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace container {
namespace {

struct signature {
    const char* format;
    std::string_view bytes;
    std::size_t offset;
    bool at_tail;
    // The byte at this offset (when not npos) must be one of the format's
    // versions too: a 4-byte signature one byte off alone is too weak a sign.
    std::size_t version_offset;
    std::uint8_t lowest_version, highest_version;
};

constexpr std::size_t none = static_cast<std::size_t>(-1);

// A raw disk begins with boot code or zeros: none of these, nor one byte from them.
constexpr signature signatures[] = {
    {"VHDX", "vhdxfile", 0, false, none, 0, 0},
    {"VMDK", "# Disk DescriptorFile", 0, false, none, 0, 0},
    {"VMDK", "KDMV", 0, false, 4, 1, 3},      // version, little-endian
    {"QCOW2", "QFI\xfb", 0, false, 7, 2, 3},  // version, big-endian
    {"VDI", "\x7f\x10\xda\xbe", 0x40, false, none, 0, 0},
    {"VHD", "conectix", 0, true, none, 0, 0},   // the footer
    {"VHD", "conectix", 0, false, none, 0, 0},  // a dynamic disk's copy of it
};

std::string shown(const std::uint8_t* p, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7f && p[i] != '\'' && p[i] != '\\') {
            text += static_cast<char>(p[i]);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", p[i]);
            text += escape;
        }
    }
    return text;
}

bool one_byte_off(const std::uint8_t* p, std::string_view wanted) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (p[i] != static_cast<std::uint8_t>(wanted[i])) ++differing;
    return differing == 1;
}

}  // namespace

std::string damaged_signature(const std::uint8_t* head, std::size_t head_size, const std::uint8_t* tail,
                              std::size_t tail_size) {
    for (const signature& s : signatures) {
        const std::uint8_t* bytes = s.at_tail ? tail : head;
        const std::size_t size = s.at_tail ? tail_size : head_size;
        if (s.offset + s.bytes.size() > size || !one_byte_off(bytes + s.offset, s.bytes)) continue;
        if (s.version_offset != none && (s.version_offset >= size || bytes[s.version_offset] < s.lowest_version ||
                                         bytes[s.version_offset] > s.highest_version))
            continue;
        const std::string where = s.at_tail ? "in the last sector" : "at byte " + std::to_string(s.offset);
        return "This looks like a damaged " + std::string(s.format) + ": its signature '" +
               shown(reinterpret_cast<const std::uint8_t*>(s.bytes.data()), s.bytes.size()) + "' " + where +
               " reads '" + shown(bytes + s.offset, s.bytes.size()) + "'";
    }
    return {};
}

}  // namespace container
