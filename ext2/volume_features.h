// The feature flags of a modern volume: which of them change how it is read,
// and which of them keep it from being read at all.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace feature {
// s_feature_compat
inline constexpr std::uint32_t has_journal = 0x4;
inline constexpr std::uint32_t sparse_super2 = 0x200;
// s_feature_incompat
inline constexpr std::uint32_t compression = 0x1;
inline constexpr std::uint32_t filetype = 0x2;
inline constexpr std::uint32_t needs_recovery = 0x4;
inline constexpr std::uint32_t journal_dev = 0x8;
inline constexpr std::uint32_t meta_bg = 0x10;
inline constexpr std::uint32_t extents = 0x40;
inline constexpr std::uint32_t bit64 = 0x80;
inline constexpr std::uint32_t mmp = 0x100;
inline constexpr std::uint32_t flex_bg = 0x200;
inline constexpr std::uint32_t ea_inode = 0x400;
inline constexpr std::uint32_t dirdata = 0x1000;
inline constexpr std::uint32_t csum_seed = 0x2000;
inline constexpr std::uint32_t largedir = 0x4000;
inline constexpr std::uint32_t inline_data = 0x8000;
inline constexpr std::uint32_t encrypt = 0x10000;
inline constexpr std::uint32_t casefold = 0x20000;
// s_feature_ro_compat
inline constexpr std::uint32_t sparse_super = 0x1;
inline constexpr std::uint32_t large_file = 0x2;
inline constexpr std::uint32_t btree_dir = 0x4;  // never set by Linux, known to ext3
inline constexpr std::uint32_t bigalloc = 0x200;
}  // namespace feature

// The incompatible features this reader reads: the rest of what they change
// lies outside what it looks at (the journal, checksums, hashes, extended
// attributes other than inline data, the multi-mount block); encrypt marks
// files one by one, and those are refused when opened.
inline constexpr std::uint32_t readable_incompat_features =
    feature::filetype | feature::needs_recovery | feature::meta_bg | feature::extents | feature::bit64 | feature::mmp |
    feature::flex_bg | feature::ea_inode | feature::csum_seed | feature::largedir | feature::inline_data |
    feature::encrypt | feature::casefold;

struct volume_features {
    std::uint32_t compat = 0;
    std::uint32_t incompat = 0;
    std::uint32_t ro_compat = 0;

    bool has_compat(std::uint32_t f) const noexcept { return (compat & f) != 0; }
    bool has_incompat(std::uint32_t f) const noexcept { return (incompat & f) != 0; }
    bool has_ro_compat(std::uint32_t f) const noexcept { return (ro_compat & f) != 0; }
};

// The refusal of a volume with incompatible features outside the readable
// ones, naming each of them; none when every one can be read.
std::optional<std::string> unreadable_features_text(std::uint32_t incompat);

// "ext2", "ext3" or "ext4", by the features in use, as blkid names them.
const char* ext_kind_name(std::uint32_t compat, std::uint32_t incompat, std::uint32_t ro_compat) noexcept;
