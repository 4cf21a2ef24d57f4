/*
 * Turns a volume's incompatible feature bits into a refusal message, or into nothing when
 * readable_incompat_features covers them. Each bit outside that mask goes through name_of, which
 * falls back to hex for a bit the table lacks.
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
    // The longest text, with eight hex digits, takes 32 bytes with its terminator.
    char text[40];
    std::snprintf(text, sizeof text, "incompatible feature 0x%X", static_cast<unsigned>(bit));
    return text;
}

}  // namespace

std::optional<std::string> unreadable_features_text(std::uint32_t incompat) {
    const std::uint32_t unreadable = incompat & ~readable_incompat_features;
    if (unreadable == 0) return std::nullopt;
    std::string names;
    // The unsigned bit becomes 0 after 0x80000000, which ends the loop with all 32 bits tested,
    // lowest first.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((unreadable & bit) == 0) continue;
        if (!names.empty()) names += ", ";
        names += name_of(bit);
    }
    return "The volume uses features this program cannot read: " + names;
}
