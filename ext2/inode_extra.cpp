/*
 * Reads the fields that lie beyond the classic 32-bit ones and joins them with the 128-byte image
 * into 64-bit sizes and times. check_extra_isize has to accept the record's i_extra_isize before
 * decode_inode_extra runs, because the decoder relies on that length without checking it again. A
 * field the record has no room for becomes 0, which leaves the 32-bit value unchanged.
 */
#include "ext2/inode_extra.h"

#include "base/little_endian.h"
#include "ext2/inode_fields.h"

namespace {

// Byte offsets in the whole record, and the i_extra_isize each field needs.
constexpr std::uint32_t ctime_extra_offset = 132;
constexpr std::uint32_t mtime_extra_offset = 136;
constexpr std::uint32_t atime_extra_offset = 140;
constexpr std::uint32_t crtime_offset = 144;
constexpr std::uint32_t crtime_extra_offset = 148;

std::uint32_t field_if_present(const std::uint8_t* record, std::uint32_t extra_isize, std::uint32_t offset) noexcept {
    const std::uint32_t end = inode_extra_isize_offset + extra_isize;
    // The whole field must fit: with extra_isize 8 the end is 136, so the field at 132 is read and
    // the one at 136 gives 0.
    return offset + 4 <= end ? load_le32(record + offset) : 0;
}

}  // namespace

std::int64_t extended_seconds(std::int32_t seconds, std::uint32_t extra) noexcept {
    // The mask drops the nanoseconds. Seconds of -1 with epoch bits 1 give -1 + 4294967296 =
    // 4294967295.
    return std::int64_t{seconds} + (static_cast<std::int64_t>(extra & 3u) << 32);
}

std::uint64_t full_size(const inode_image& inode, const inode_extra& extra) noexcept {
    return std::uint64_t{inode_size(inode)} | std::uint64_t{extra.size_high} << 32;
}

std::int64_t full_atime(const inode_image& inode, const inode_extra& extra) noexcept {
    return extended_seconds(inode_atime(inode), extra.atime_extra);
}

std::int64_t full_ctime(const inode_image& inode, const inode_extra& extra) noexcept {
    return extended_seconds(inode_ctime(inode), extra.ctime_extra);
}

std::int64_t full_mtime(const inode_image& inode, const inode_extra& extra) noexcept {
    return extended_seconds(inode_mtime(inode), extra.mtime_extra);
}

std::optional<std::int64_t> full_crtime(const inode_extra& extra) noexcept {
    if (!extra.has_crtime) return std::nullopt;
    return extended_seconds(static_cast<std::int32_t>(extra.crtime), extra.crtime_extra);
}

extra_damage check_extra_isize(std::uint16_t extra_isize, std::uint32_t inode_size) noexcept {
    if (extra_isize % 4 != 0) return extra_damage::misaligned;
    if (inode_extra_isize_offset + std::uint32_t{extra_isize} > inode_size) return extra_damage::past_the_record;
    return extra_damage::none;
}

inode_extra decode_inode_extra(const std::uint8_t* record, std::uint32_t inode_size, bool reads_size_high) noexcept {
    inode_extra extra;
    if (reads_size_high) extra.size_high = load_le32(record + inode_field::size_high);
    // size_high lies inside the first 128 bytes and is read before this; the fields below need a
    // longer record.
    if (inode_size <= inode_extra_isize_offset) return extra;
    const std::uint32_t extra_isize = load_le16(record + inode_extra_isize_offset);
    extra.ctime_extra = field_if_present(record, extra_isize, ctime_extra_offset);
    extra.mtime_extra = field_if_present(record, extra_isize, mtime_extra_offset);
    extra.atime_extra = field_if_present(record, extra_isize, atime_extra_offset);
    // Kept apart from the value because 0 is also a valid time. With extra_isize 20 the record
    // ends at 148, so crtime is present and crtime_extra reads as 0.
    extra.has_crtime = crtime_offset + 4 <= inode_extra_isize_offset + extra_isize;
    extra.crtime = field_if_present(record, extra_isize, crtime_offset);
    extra.crtime_extra = field_if_present(record, extra_isize, crtime_extra_offset);
    return extra;
}
