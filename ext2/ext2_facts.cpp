// The superblock's fields in the forms the property pages show.
#include "ext2/ext2_facts.h"

#include <cstdio>

#include "base/little_endian.h"
#include "ext2/volume_features.h"

volume_facts ext2_facts_of(const superblock_image& s) {
    volume_facts details;
    const std::uint32_t incompat = sb_feature_incompat(s);
    const bool wide = (incompat & feature::bit64) != 0;
    details.kind = ext_kind_name(sb_feature_compat(s), incompat, sb_feature_ro_compat(s));

    // A label that fills its whole field has no terminating NUL, so the scan stops at the field
    // size as well as at the first zero byte.
    const auto* name = &s[superblock_field::volume_name];
    std::uint32_t length = 0;
    while (length < superblock_field::volume_name_size && name[length] != 0) ++length;
    details.label.assign(reinterpret_cast<const char*>(name), length);

    // 32 hex digits, 4 hyphens and the closing NUL make 37.
    char uuid[37] = {};
    const std::uint8_t* u = &s[superblock_field::uuid];
    std::snprintf(uuid, sizeof uuid, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1],
                  u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
    details.uuid = uuid;

    // The field is a shift count: 0 gives 1024 bytes, 2 gives 4096.
    details.block_size = 1024u << sb_log_block_size(s);
    std::uint64_t blocks = sb_blocks_count(s);
    std::uint64_t free_blocks = load_le32(&s[superblock_field::free_blocks_count]);
    // The high halves count only under the 64-bit feature. With it, a high half of 1 adds
    // 4294967296 blocks; without it the low 32 bits are the whole count.
    if (wide) {
        blocks |= std::uint64_t{sb_blocks_count_hi(s)} << 32;
        free_blocks |= std::uint64_t{load_le32(&s[superblock_field::free_blocks_count_hi])} << 32;
    }
    details.size_bytes = blocks * details.block_size;
    details.free_bytes = free_blocks * details.block_size;
    return details;
}
