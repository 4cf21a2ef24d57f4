// The neutral item of an ext2 inode.
#include "ext2/ext2_item.h"

#include <utility>

#include "base/little_endian.h"
#include "ext2/inode_fields.h"

namespace {

// Byte offsets in the on-disk inode. These are the low 16 bits of each owner number; the high 16
// bits lie apart, near the record's end.
constexpr std::uint32_t uid_offset = 2;
constexpr std::uint32_t gid_offset = 24;
constexpr std::uint32_t links_offset = 26;
// Linux's osd2: l_i_uid_high and l_i_gid_high.
constexpr std::uint32_t uid_high_offset = 120;
constexpr std::uint32_t gid_high_offset = 122;

// The extra field's low two bits widen the seconds; the nanoseconds lie above them.
item_time time_of(std::int64_t seconds, std::uint32_t extra) noexcept { return {seconds, extra >> 2}; }

}  // namespace

volume_item ext2_item(std::uint32_t inode_number, const inode_image& inode, const inode_extra& extra,
                      std::string name) {
    const std::uint8_t* record = inode.data();
    volume_item item;
    // The inode number must land in the low part of the id, where ext2_inode_of reads it back.
    item.id = {0, inode_number};
    item.mode = inode_mode(record);
    item.kind = kind_from_mode(item.mode);
    // Two 16-bit halves: a low half of 4464 and a high half of 1 make uid 70000.
    item.uid = load_le16(record + uid_offset) | std::uint32_t{load_le16(record + uid_high_offset)} << 16;
    item.gid = load_le16(record + gid_offset) | std::uint32_t{load_le16(record + gid_high_offset)} << 16;
    item.size = full_size(inode, extra);
    // The extra field is passed on raw and time_of shifts it: 2001 leaves 500 nanoseconds.
    item.atime = time_of(full_atime(inode, extra), extra.atime_extra);
    item.mtime = time_of(full_mtime(inode, extra), extra.mtime_extra);
    item.ctime = time_of(full_ctime(inode, extra), extra.ctime_extra);
    // Without a creation time in the inode, crtime keeps its default.
    if (const auto born = full_crtime(extra)) item.crtime = time_of(*born, extra.crtime_extra);
    item.link_count = load_le16(record + links_offset);
    item.attributes = inode_flags(record);
    item.name = std::move(name);
    return item;
}
