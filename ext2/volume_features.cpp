/*
 * Turns a volume's feature flag words into text: the refusal listing its unreadable incompatible
 * features, and its ext2, ext3 or ext4 label. The refusal masks off the readable bits and looks up
 * the rest in a table.
 */
#include "ext2/volume_features.h"

#include <cstdio>

namespace {

struct named_feature {
    std::uint32_t bit;
    const char* name;
};

// As e2fsprogs names them, with what they mean where the name alone does not say.
constexpr named_feature unreadable_names[] = {
    {feature::compression, "compression (compressed contents)"},
    {feature::journal_dev, "journal_dev (an external journal, not a file system)"},
    {feature::dirdata, "dirdata (data in directory entries)"},
    {feature::encrypt, "encrypt (encrypted contents)"},
};

std::string name_of(std::uint32_t bit) {
    for (const named_feature& f : unreadable_names)
        if (f.bit == bit) return f.name;
    // The longest text, with eight hex digits, takes 32 bytes including the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "incompatible feature 0x%X", static_cast<unsigned>(bit));
    return text;
}

}  // namespace

std::optional<std::string> unreadable_features_text(std::uint32_t incompat) {
    const std::uint32_t unreadable = incompat & ~readable_incompat_features;
    if (unreadable == 0) return std::nullopt;
    std::string names;
    // Lowest bit first; the unsigned shift past bit 31 gives 0 and ends the loop. 0x1003 leaves
    // 0x1001, so compression is named before dirdata.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((unreadable & bit) == 0) continue;
        if (!names.empty()) names += ", ";
        names += name_of(bit);
    }
    return "The volume uses features this program cannot read: " + names;
}

const char* ext_kind_name(std::uint32_t compat, std::uint32_t incompat, std::uint32_t ro_compat) noexcept {
    // What ext3 knows; any other feature in use is ext4's.
    constexpr std::uint32_t ext3_incompat = feature::filetype | feature::needs_recovery | feature::meta_bg;
    constexpr std::uint32_t ext3_ro_compat = feature::sparse_super | feature::large_file | feature::btree_dir;
    // Tested before the journal, so a volume with extents is ext4 even without one.
    if ((incompat & ~ext3_incompat) != 0 || (ro_compat & ~ext3_ro_compat) != 0) return "ext4";
    return compat & feature::has_journal ? "ext3" : "ext2";
}
