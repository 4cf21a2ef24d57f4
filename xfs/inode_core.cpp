// inode_core: decoding and checking of an inode.
#include "xfs/inode_core.h"

#include <cstring>

#include "xfs/big_endian.h"
#include "xfs/block_check.h"
#include "xfs/superblock.h"
#include "xfs/xfs_error.h"

namespace {

constexpr std::uint16_t inode_magic = 0x494e;  // "IN"
constexpr std::uint16_t flag_realtime = 0x0001;
constexpr std::uint64_t flag2_bigtime = 0x08;
constexpr std::uint64_t flag2_nrext64 = 0x10;
// Bigtime counts nanoseconds from the oldest time the 32-bit seconds could hold.
constexpr std::int64_t bigtime_epoch_offset = 2147483648LL;

// A bigtime stamp is one 64-bit nanosecond count; the older form is two 32-bit words, seconds and
// then nanoseconds.
xfs_time decode_time(const std::uint8_t* p, bool bigtime) {
    xfs_time t;
    if (bigtime) {
        std::uint64_t ns = load_be64(p);
        // The division comes first, so the quotient fits a signed 64-bit value before the offset
        // is taken off. A count of 2147483648 seconds in nanoseconds gives 0, the start of 1970.
        t.seconds = static_cast<std::int64_t>(ns / 1000000000u) - bigtime_epoch_offset;
        t.nanoseconds = static_cast<std::uint32_t>(ns % 1000000000u);
    } else {
        // The signed cast keeps times before 1970: 0xffffffff becomes -1, not a date in 2106.
        t.seconds = static_cast<std::int32_t>(load_be32(p));
        t.nanoseconds = load_be32(p + 4);
    }
    return t;
}

}  // namespace

// The caller must supply sb.inode_size readable bytes. Identity checks come first, then the
// fields, then the fork's bounds, so nothing is returned from an inode that fails one of them.
xfs_inode decode_inode(const xfs_superblock& sb, const std::uint8_t* b, std::uint64_t number, std::int64_t byte_offset) {
    auto fail = [&](const std::string& what) { throw xfs_error(structure_damage("inode", number, byte_offset, what)); };
    if (load_be16(b) != inode_magic) fail("wrong magic number");
    xfs_inode inode;
    inode.number = number;
    inode.version = b[4];
    // The fixed part ends here and the data fork begins: byte 100 for versions 1 and 2, byte 176
    // for version 3.
    std::size_t core_size = 100;
    if (sb.has_crc) {
        if (inode.version != 3) fail("version " + std::to_string(inode.version) + " on a checksummed volume");
        if (!crc_matches(b, sb.inode_size, 100)) fail("checksum does not match");
        // A checksum can match on an intact inode that sits in the wrong place; the number and the
        // uuid stored inside it catch that.
        if (load_be64(b + 152) != number) fail("belongs to another inode number");
        if (std::memcmp(b + 160, sb.meta_uuid.data(), 16) != 0) fail("belongs to another volume");
        core_size = 176;
    } else if (inode.version != 2 && inode.version != 1) {
        fail("version " + std::to_string(inode.version) + " not valid");
    }
    inode.mode = load_be16(b + 2);
    // Checked before the cast, so that format always holds one of the declared enumerators.
    if (b[5] > 3) fail("data fork format " + std::to_string(b[5]) + " not supported");
    inode.format = static_cast<fork_format>(b[5]);
    inode.uid = load_be32(b + 8);
    inode.gid = load_be32(b + 12);
    inode.links = inode.version == 1 ? load_be16(b + 6) : load_be32(b + 16);
    inode.size = load_be64(b + 56);
    inode.blocks = load_be64(b + 64);
    inode.flags = load_be16(b + 90);
    inode.realtime = inode.flags & flag_realtime;
    // Older versions keep flags2 at 0, which turns both bigtime and nrext64 off below; their byte
    // 120 already belongs to the fork.
    if (inode.version == 3) inode.flags2 = load_be64(b + 120);
    bool bigtime = (inode.flags2 & flag2_bigtime) != 0;
    if (bigtime && !sb.has_bigtime) fail("bigtime times on a volume without them");
    inode.atime = decode_time(b + 32, bigtime);
    inode.mtime = decode_time(b + 40, bigtime);
    inode.ctime = decode_time(b + 48, bigtime);
    if (inode.version == 3) inode.crtime = decode_time(b + 144, bigtime);
    bool nrext64 = (inode.flags2 & flag2_nrext64) != 0;
    if (nrext64 && !sb.has_nrext64) fail("large extent counts on a volume without them");
    // The wide count lies at a different place from the 32-bit one, so the flag must be known
    // before either is read.
    inode.extent_count = nrext64 ? load_be64(b + 24) : load_be32(b + 76);
    if (inode.size > static_cast<std::uint64_t>(INT64_MAX)) fail("size not valid");

    std::size_t literal = sb.inode_size - core_size;
    // Stored in units of 8 bytes, with 0 meaning no attribute fork. In a 512-byte version 3 inode
    // literal is 336: a stored 35 gives a data fork of 280 bytes, a stored 0 gives all 336.
    std::size_t fork_offset = std::size_t{b[82]} * 8;
    if (fork_offset > literal) fail("attribute fork offset past the inode");
    std::size_t data_size = fork_offset ? fork_offset : literal;
    inode.data_fork.assign(b + core_size, b + core_size + data_size);
    if (inode.format == fork_format::device) inode.device = load_be32(b + core_size);
    return inode;
}
