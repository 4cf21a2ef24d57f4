/*
 * Checks a metadata area's header and works out which bytes of the physical volume hold the
 * current metadata text. The header occupies the first 512 bytes of the area and the rest is a
 * ring, so a text may come out as two pieces to be joined in order.
 */
#include "disk/lvm/lvm_metadata_area.h"

#include <cstring>

#include "base/little_endian.h"
#include "disk/lvm/lvm_error.h"

namespace {

constexpr char mda_magic[] = " LVM2 x[5A%r0N*>";
constexpr std::uint32_t mda_version = 1;
constexpr std::uint32_t raw_location_offset = 40;
constexpr std::uint32_t raw_location_ignored = 0x1;

}  // namespace

lvm_metadata_location locate_metadata_text(const std::uint8_t* header, const lvm_disk_area& area) {
    // The checksum fills the first 4 bytes and covers the other 508.
    if (load_le32(header) != lvm_checksum(header + 4, lvm_mda_header_size - 4))
        throw lvm_error("LVM metadata area header checksum mismatch");
    if (std::memcmp(header + 4, mda_magic, 16) != 0 || load_le32(header + 20) != mda_version)
        throw lvm_error("LVM metadata area header is not of version 1");
    const std::uint64_t start = load_le64(header + 24);
    const std::uint64_t size = load_le64(header + 32);
    // Requiring more than a header's size also keeps buffer_size below from wrapping.
    if (start != area.offset || size != area.size || size <= lvm_mda_header_size)
        throw lvm_error("LVM metadata area header does not match its label");

    // The first raw location is the newest text; the older ones stay in the
    // buffer but nothing points at them.
    const std::uint8_t* raw = header + raw_location_offset;
    const std::uint64_t offset = load_le64(raw);
    const std::uint64_t length = load_le64(raw + 8);
    lvm_metadata_location location;
    location.checksum = load_le32(raw + 16);
    if (offset == 0 || length == 0 || (load_le32(raw + 20) & raw_location_ignored)) return location;
    const std::uint64_t buffer_size = size - lvm_mda_header_size;
    if (offset < lvm_mda_header_size || offset >= size || length > buffer_size)
        throw lvm_error("LVM metadata text lies outside its metadata area");
    // In an area of 1048576 bytes, a text of 2048 at offset 1048064 has 512 bytes before the end;
    // the other 1536 follow directly after the header.
    const std::uint64_t first = size - offset < length ? size - offset : length;
    location.pieces.push_back({start + offset, first});
    if (first < length) location.pieces.push_back({start + lvm_mda_header_size, length - first});
    return location;
}
