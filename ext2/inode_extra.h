// inode_extra: what a modern volume reads of an inode beyond the 32-bit fields
// of its 128-byte image: the high half of the size and the extra time fields.
// All zero on classic volumes, so the full values below are then exactly the
// 32-bit ones of the image.
#pragma once
#include <cstdint>
#include <optional>

#include "ext2/inode_image.h"

struct inode_extra {
    std::uint32_t size_high = 0;    // i_size_high where the volume reads it
    std::uint32_t atime_extra = 0;  // i_atime_extra: epoch bits 0-1, nanoseconds above
    std::uint32_t ctime_extra = 0;
    std::uint32_t mtime_extra = 0;
    // i_crtime, the creation time, which only records with room for it hold.
    bool has_crtime = false;
    std::uint32_t crtime = 0;
    std::uint32_t crtime_extra = 0;

    friend bool operator==(const inode_extra&, const inode_extra&) = default;
};

// The sizes and times of an item, as every view and the copy engine take them.
std::uint64_t full_size(const inode_image& inode, const inode_extra& extra) noexcept;
std::int64_t full_atime(const inode_image& inode, const inode_extra& extra) noexcept;
std::int64_t full_ctime(const inode_image& inode, const inode_extra& extra) noexcept;
std::int64_t full_mtime(const inode_image& inode, const inode_extra& extra) noexcept;
// The creation time; nothing when the record has none.
std::optional<std::int64_t> full_crtime(const inode_extra& extra) noexcept;

// Seconds from a 32-bit time field and its extra field: the field is signed,
// and the extra's two epoch bits count further spans of 2^32 seconds, which
// reaches from 1901 to 2446.
std::int64_t extended_seconds(std::int32_t seconds, std::uint32_t extra) noexcept;

inline constexpr std::uint32_t inode_extra_isize_offset = 128;

enum class extra_damage { none, misaligned, past_the_record };

// Whether i_extra_isize fits a record of inode_size bytes: a multiple of 4
// that ends inside the record.
extra_damage check_extra_isize(std::uint16_t extra_isize, std::uint32_t inode_size) noexcept;

// The extra fields of a whole on-disk record (inode_size bytes, more than 128,
// i_extra_isize already checked); size_high only when the size reads it.
inode_extra decode_inode_extra(const std::uint8_t* record, std::uint32_t inode_size, bool reads_size_high) noexcept;
