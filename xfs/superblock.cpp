// superblock: decoding and checking of the primary superblock.
#include "xfs/superblock.h"

#include <algorithm>
#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "xfs/big_endian.h"
#include "xfs/xfs_error.h"

namespace {

constexpr std::uint32_t sb_magic = 0x58465342;  // "XFSB"

// The version is the low four bits and the rest are flags: 0xb4a5 is version 5 with
// version_morebits and version_dirv2 set.
constexpr std::uint16_t version_number_mask = 0x000f;
constexpr std::uint16_t version_morebits = 0x8000;
constexpr std::uint16_t version_dirv2 = 0x2000;
constexpr std::uint16_t version_ascii_ci = 0x4000;

constexpr std::uint32_t features2_crc = 0x100;
constexpr std::uint32_t features2_ftype = 0x200;

struct named_bit {
    std::uint32_t bit;
    const char* name;
};

// Serves both as the list of accepted bits and as their display names, so adding an entry makes
// decode_v5_features accept volumes that have that bit.
constexpr named_bit known_incompat[] = {
    {0x01, "ftype"},   {0x02, "sparse inodes"}, {0x04, "meta uuid"}, {0x08, "bigtime"},
    {0x10, "needsrepair"}, {0x20, "nrext64"},
};
// Used only to word the refusal; a bit listed here is still refused.
constexpr named_bit unknown_incompat_names[] = {
    {0x40, "exchange range"}, {0x80, "parent pointers"}, {0x100, "metadata directory"},
    {0x200, "zoned"},
};
constexpr named_bit ro_compat_names[] = {
    {0x01, "finobt"}, {0x02, "rmapbt"}, {0x04, "reflink"}, {0x08, "inobtcount"},
};

// Clearing the lowest set bit leaves nothing when there was just one: 4096 & 4095 is 0.
bool is_power_of_two(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Whether a log the superblock gives is the log of the size it also gives.
bool log_of(std::uint8_t log, std::uint64_t value) { return log < 32 && (std::uint64_t{1} << log) == value; }

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", v);
    return text;
}

// Always throws, so code after a failed check can rely on the condition it tested.
void refuse(const std::string& why) { throw xfs_error("XFS superblock: " + why); }

// The checksum is computed with its own four bytes taken as zero, hence the copy of the sector. It
// is stored little-endian, unlike the other fields. The caller must have made sure that a whole
// sector is there.
void check_crc(const std::uint8_t* bytes, std::size_t sector) {
    std::vector<std::uint8_t> copy(bytes, bytes + sector);
    std::memset(copy.data() + 224, 0, 4);
    std::uint32_t expected = ~crc32c(~0u, copy.data(), copy.size());
    if (load_le32(bytes + 224) != expected) refuse("checksum does not match");
}

void decode_v5_features(const std::uint8_t* b, xfs_superblock& sb) {
    std::uint32_t incompat = load_be32(b + 216);
    std::uint32_t known = 0;
    for (const auto& f : known_incompat) known |= f.bit;
    // An unknown incompatible bit means the layout may differ in ways this reader cannot follow,
    // so the volume is refused. 0x140 is reported as "exchange range, metadata directory"; the hex
    // form appears only when no unknown bit has a name.
    if (incompat & ~known) {
        std::string names;
        for (const auto& f : unknown_incompat_names)
            if (incompat & f.bit) names += std::string(names.empty() ? "" : ", ") + f.name;
        if (names.empty()) names = hex(incompat & ~known);
        refuse("incompatible feature not supported: " + names);
    }
    // This bit is in the known list so that it gets this message of its own.
    if (incompat & 0x10) refuse("the volume is marked as needing repair (xfs_repair)");
    for (const auto& f : known_incompat)
        if (incompat & f.bit) sb.features.push_back(f.name);
    std::uint32_t ro_compat = load_be32(b + 212);
    for (const auto& f : ro_compat_names)
        if (ro_compat & f.bit) sb.features.push_back(f.name);
    // A read-only reader may read past read-only features it does not know.
    sb.has_ftype = incompat & 0x01;
    sb.has_bigtime = incompat & 0x08;
    sb.has_nrext64 = incompat & 0x20;
    sb.log_incompat = load_be32(b + 220);
    // Without this bit meta_uuid stays the copy of uuid that decode_superblock made.
    if (incompat & 0x04)
        std::copy(b + 248, b + 264, sb.meta_uuid.begin());
}

}  // namespace

// The fields are loaded first and then checked, each check relying on those before it. The
// 512-byte minimum covers the fixed offsets read here and in decode_v5_features.
xfs_superblock decode_superblock(const std::uint8_t* b, std::size_t length, std::int64_t volume_size) {
    if (length < 512 || load_be32(b) != sb_magic) throw xfs_error("not an XFS volume");
    xfs_superblock sb;
    std::uint16_t versionnum = load_be16(b + 100);
    sb.version = versionnum & version_number_mask;
    if (sb.version != 4 && sb.version != 5)
        refuse("version " + std::to_string(sb.version) + " not supported");
    sb.block_size = load_be32(b + 4);
    sb.data_blocks = load_be64(b + 8);
    std::copy(b + 32, b + 48, sb.uuid.begin());
    // Set before decode_v5_features runs, which may replace it.
    sb.meta_uuid = sb.uuid;
    sb.log_start = load_be64(b + 48);
    sb.root_inode = load_be64(b + 56);
    sb.ag_blocks = load_be32(b + 84);
    sb.ag_count = load_be32(b + 88);
    sb.log_blocks = load_be32(b + 96);
    sb.sector_size = load_be16(b + 102);
    sb.inode_size = load_be16(b + 104);
    std::uint16_t inodes_per_block = load_be16(b + 106);
    const char* name = reinterpret_cast<const char*>(b + 108);
    // A label that fills all 12 bytes has no terminator, so the length must be bounded.
    sb.label.assign(name, strnlen(name, 12));
    sb.block_log = b[120];
    std::uint8_t sector_log = b[121];
    std::uint8_t inode_log = b[122];
    sb.inodes_per_block_log = b[123];
    sb.ag_block_log = b[124];
    sb.inode_count = load_be64(b + 128);
    sb.free_inodes = load_be64(b + 136);
    sb.free_blocks = load_be64(b + 144);
    std::uint8_t dir_block_log = b[192];

    // Size and logarithm are stored separately and must agree, 4096 with 12 for example, because
    // later code shifts by the one and divides by the other.
    if (!is_power_of_two(sb.block_size) || sb.block_size < 512 || sb.block_size > 65536 ||
        !log_of(sb.block_log, sb.block_size))
        refuse("block size " + std::to_string(sb.block_size) + " not valid");
    if (!is_power_of_two(sb.sector_size) || sb.sector_size < 512 || sb.sector_size > sb.block_size ||
        !log_of(sector_log, sb.sector_size))
        refuse("sector size " + std::to_string(sb.sector_size) + " not valid");
    // Placed after the sector size has been validated and before check_crc reads that many bytes.
    if (length < sb.sector_size) refuse("sector cut short");
    // All four values must fit together: 512-byte inodes in 4096-byte blocks need logarithm 9, 8
    // inodes per block and logarithm 3.
    if (!is_power_of_two(sb.inode_size) || sb.inode_size < 256 || sb.inode_size > 2048 ||
        sb.inode_size > sb.block_size || !log_of(inode_log, sb.inode_size) ||
        inodes_per_block != sb.block_size / sb.inode_size || !log_of(sb.inodes_per_block_log, inodes_per_block))
        refuse("inode size " + std::to_string(sb.inode_size) + " not valid");
    // The logarithm must be the smallest that covers ag_blocks: 1000 blocks need 10, since 512 is
    // too few and 1024 is enough. Block and inode numbers are split by it.
    if (sb.ag_count == 0 || sb.ag_blocks < 16 || sb.ag_block_log > 31 || (1ull << sb.ag_block_log) < sb.ag_blocks ||
        (sb.ag_block_log > 0 && (1ull << (sb.ag_block_log - 1)) >= sb.ag_blocks))
        refuse("allocation group geometry not valid");
    // Only the last group may be short: with 4 groups of 1000 blocks, the total must lie from 3001
    // to 4000.
    if (sb.data_blocks == 0 || sb.data_blocks > std::uint64_t{sb.ag_count} * sb.ag_blocks ||
        sb.data_blocks <= std::uint64_t{sb.ag_count - 1} * sb.ag_blocks)
        refuse("block count does not match the allocation groups");
    if (sb.data_blocks > static_cast<std::uint64_t>(volume_size) >> sb.block_log)
        refuse("the volume is larger (" + std::to_string(sb.data_blocks) + " blocks) than its partition");
    // Limits a directory block to 64 KiB, which also bounds the shift below.
    if (sb.block_log + dir_block_log > 16) refuse("directory block size not valid");
    sb.directory_block_size = sb.block_size << dir_block_log;

    // The second feature word counts only when version_morebits says it is in use.
    std::uint32_t features2 = (versionnum & version_morebits) ? load_be32(b + 200) : 0;
    if (sb.version == 5) {
        if (!(features2 & features2_crc)) refuse("version 5 without checksums");
        sb.has_crc = true;
        // The checksum is verified before the feature words are interpreted, so a damaged sector
        // is not reported as an unsupported feature.
        check_crc(b, sb.sector_size);
        decode_v5_features(b, sb);
        sb.features.insert(sb.features.begin(), "crc");
    } else {
        if (features2 & features2_crc) refuse("checksums on a version 4 volume");
        if (!(versionnum & version_dirv2)) refuse("version 1 directories not supported");
        sb.has_ftype = features2 & features2_ftype;
        if (sb.has_ftype) sb.features.push_back("ftype");
    }
    if (versionnum & version_ascii_ci) sb.features.push_back("ascii-ci");
    if (sb.log_start == 0) refuse("the log is on an external device, which is not supported");
    // Realtime blocks do not refuse the volume; file_data turns away the single files that lie
    // there.
    if (load_be64(b + 16) != 0) sb.features.push_back("realtime");
    if (sb.root_inode == 0) refuse("no root directory");
    return sb;
}

// From the top, the number holds group, block within the group and slot within the block. With
// ag_block_log 10 and inodes_per_block_log 3, inode 16427 is group 2, block 5, slot 3.
xfs_inode_place inode_place(const xfs_superblock& sb, std::uint64_t inode) noexcept {
    unsigned ag_shift = sb.ag_block_log + sb.inodes_per_block_log;
    xfs_inode_place place;
    place.ag = static_cast<std::uint32_t>(inode >> ag_shift);
    place.ag_block = static_cast<std::uint32_t>((inode >> sb.inodes_per_block_log) & ((1ull << sb.ag_block_log) - 1));
    place.slot = static_cast<std::uint32_t>(inode & ((1u << sb.inodes_per_block_log) - 1));
    // A group number too wide for 32 bits would be cut to a small one that looks valid; the
    // largest value is never below ag_count.
    if ((inode >> ag_shift) > 0xffffffffull) place.ag = 0xffffffffu;
    return place;
}

// Block numbers have gaps when ag_blocks is not a power of two. With ag_blocks 1000 and
// ag_block_log 10, number 2053 is group 2, block 5, thus linear block 2005, while 1000 to 1023
// give -1.
std::int64_t fs_block_offset(const xfs_superblock& sb, std::uint64_t fs_block) noexcept {
    std::uint64_t ag = fs_block >> sb.ag_block_log;
    std::uint64_t ag_block = fs_block & ((1ull << sb.ag_block_log) - 1);
    if (ag >= sb.ag_count || ag_block >= sb.ag_blocks) return -1;
    std::uint64_t block = ag * sb.ag_blocks + ag_block;
    // Needed besides the group test, because the last group may be shorter than ag_blocks.
    if (block >= sb.data_blocks) return -1;
    return static_cast<std::int64_t>(block << sb.block_log);
}
