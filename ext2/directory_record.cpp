/*
 * Decodes a directory record's header and judges its length before a walk steps over it.
 */
#include "ext2/directory_record.h"

#include "base/little_endian.h"

directory_record_header decode_directory_record(const std::uint8_t* p) noexcept {
    directory_record_header record;
    record.inode = load_le32(p);
    record.rec_len = load_le16(p + 4);
    record.name_len = p[6];
    return record;
}

record_damage check_directory_record(const directory_record_header& record, std::uint64_t position,
                                     std::uint64_t size) noexcept {
    // Zero is tested first because it would otherwise count as shorter than the name.
    if (record.rec_len == 0) return record_damage::zero_length;
    // A rec_len of 12 with a name of 5 bytes fails, since 8 + 5 is 13.
    if (record.rec_len < directory_record_header_size + record.name_len) return record_damage::shorter_than_name;
    if (position + record.rec_len > size) return record_damage::past_end;
    return record_damage::none;
}
