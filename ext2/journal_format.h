// journal_format: the on-disk layout of a jbd2 journal (big-endian throughout,
// unlike the rest of the volume), as far as replaying it needs.
#pragma once
#include <cstdint>

inline std::uint16_t load_be16(const std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

inline std::uint32_t load_be32(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

namespace journal {

inline constexpr std::uint32_t magic = 0xC03B3998;
inline constexpr std::uint32_t header_size = 12;  // magic, block type, sequence
inline constexpr std::uint32_t superblock_bytes = 1024;

enum block_type : std::uint32_t {
    descriptor = 1,
    commit = 2,
    superblock_v1 = 3,
    superblock_v2 = 4,
    revoke = 5,
};

namespace sb {
inline constexpr std::uint32_t block_size = 0x0C;
inline constexpr std::uint32_t max_len = 0x10;
inline constexpr std::uint32_t first = 0x14;
inline constexpr std::uint32_t sequence = 0x18;
inline constexpr std::uint32_t start = 0x1C;
inline constexpr std::uint32_t feature_compat = 0x24;
inline constexpr std::uint32_t feature_incompat = 0x28;
inline constexpr std::uint32_t uuid = 0x30;
inline constexpr std::uint32_t checksum_type = 0x50;
inline constexpr std::uint32_t fast_commit_blocks = 0x54;
inline constexpr std::uint32_t checksum = 0xFC;
}  // namespace sb

// s_feature_compat
inline constexpr std::uint32_t compat_checksum = 0x1;
// s_feature_incompat
inline constexpr std::uint32_t incompat_revoke = 0x1;
inline constexpr std::uint32_t incompat_64bit = 0x2;
inline constexpr std::uint32_t incompat_async_commit = 0x4;
inline constexpr std::uint32_t incompat_csum_v2 = 0x8;
inline constexpr std::uint32_t incompat_csum_v3 = 0x10;
inline constexpr std::uint32_t incompat_fast_commit = 0x20;
inline constexpr std::uint32_t known_incompat = incompat_revoke | incompat_64bit | incompat_async_commit |
                                                incompat_csum_v2 | incompat_csum_v3 | incompat_fast_commit;

inline constexpr std::uint8_t checksum_type_crc32c = 4;
// Taken when s_num_fc_blks is 0.
inline constexpr std::uint32_t default_fast_commit_blocks = 256;

// Descriptor tag flags.
inline constexpr std::uint32_t tag_escaped = 0x1;
inline constexpr std::uint32_t tag_same_uuid = 0x2;
inline constexpr std::uint32_t tag_last = 0x8;
inline constexpr std::uint32_t tag_uuid_bytes = 16;

// The checksum tail of descriptor and revoke blocks, and a commit block's first checksum.
inline constexpr std::uint32_t tail_bytes = 4;
inline constexpr std::uint32_t commit_checksum_offset = 0x10;
inline constexpr std::uint32_t revoke_count_offset = 0x0C;
inline constexpr std::uint32_t revoke_header_bytes = 16;

}  // namespace journal
