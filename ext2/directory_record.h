// The on-disk directory record: its little-endian header fields and the checks
// that keep a walk inside the directory's content.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t directory_record_header_size = 8;

struct directory_record_header {
    std::uint32_t inode = 0;
    std::uint32_t rec_len = 0;  // as stored; a walk may widen it to a whole 64 KiB block
    std::uint8_t name_len = 0;
};

// p points at the record's 8 header bytes.
directory_record_header decode_directory_record(const std::uint8_t* p) noexcept;

enum class record_damage { none, zero_length, shorter_than_name, past_end };

// Whether a record at position, of a content of size bytes, can be used and
// stepped over: rec_len not 0, reaching past its name, ending inside the content.
record_damage check_directory_record(const directory_record_header& record, std::uint64_t position,
                                     std::uint64_t size) noexcept;
