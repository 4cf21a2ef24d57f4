/*
 * Reads a physical volume through a sector reader: first the label, then each metadata area the
 * label lists. An area's text is checked against its checksum and parsed, and the one with the
 * highest sequence number is kept along with its parsed group. A failing area does not stop the
 * search, and its error surfaces only if no area gives a group.
 */
#include "disk/lvm/lvm_physical_volume.h"

#include <string>
#include <vector>

#include "disk/lvm/lvm_error.h"
#include "disk/lvm/lvm_metadata_area.h"

namespace {

// Drives of 4 KiB sectors take reads of whole 4 KiB sectors only; this
// alignment suits drives of 512-byte sectors as well.
constexpr std::uint64_t read_alignment = 4096;

// Bytes at any offset, read as the whole aligned sectors around them.
bool read_bytes(lvm_sector_reader& reader, std::uint64_t offset, std::uint64_t length, std::string& out) {
    // Rounds the range outwards: 512 bytes at 4608 become the sector from 4096 to 8192. The outer
    // modulo in last adds nothing when the end is already aligned.
    const std::uint64_t first = offset - offset % read_alignment;
    const std::uint64_t end = offset + length;
    const std::uint64_t last = end + (read_alignment - end % read_alignment) % read_alignment;
    std::vector<std::uint8_t> sectors(last - first);
    if (!reader.read(first, sectors.data(), static_cast<std::uint32_t>(sectors.size()))) return false;
    // Appends instead of replacing, so that read_area can join a wrapped text from its pieces.
    out.append(reinterpret_cast<const char*>(sectors.data() + (offset - first)), length);
    return true;
}

struct area_text {
    lvm_volume_group vg;
    std::string text;
};

// No value for an area that holds no text yet, or one marked to be ignored.
std::optional<area_text> read_area(lvm_sector_reader& reader, const lvm_disk_area& area) {
    std::string header;
    if (!read_bytes(reader, area.offset, lvm_mda_header_size, header)) throw lvm_error("Can't read LVM metadata");
    const lvm_metadata_location location =
        locate_metadata_text(reinterpret_cast<const std::uint8_t*>(header.data()), area);
    if (location.pieces.empty()) return std::nullopt;
    std::string text;
    for (const lvm_byte_range& piece : location.pieces)
        if (!read_bytes(reader, piece.offset, piece.length, text)) throw lvm_error("Can't read LVM metadata");
    // The checksum covers the joined text, so it is tested after the last piece and before
    // parsing.
    if (lvm_checksum(text.data(), text.size()) != location.checksum)
        throw lvm_error("LVM metadata text checksum mismatch");
    lvm_volume_group vg = volume_group_from_text(text);
    return area_text{std::move(vg), std::move(text)};
}

}  // namespace

std::optional<lvm_physical_volume> read_lvm_physical_volume(lvm_sector_reader& reader, std::uint64_t size) {
    std::string head;
    if (size < read_alignment || !read_bytes(reader, 0, lvm_label_scan_size, head)) return std::nullopt;
    std::optional<lvm_pv_label> label = find_lvm_label(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    if (!label) return std::nullopt;

    lvm_physical_volume pv{std::move(*label), std::nullopt, {}};
    std::optional<lvm_error> failure;
    for (const lvm_disk_area& area : pv.label.metadata_areas) {
        try {
            // Comparing area.size with size first keeps size - area.size from wrapping.
            if (area.offset % lvm_sector_size != 0 || area.size > size || area.offset > size - area.size)
                throw lvm_error("LVM metadata area lies outside its physical volume");
            // Bounds the memory taken for a text and keeps the read lengths within the 32 bits the
            // reader takes.
            if (area.size > lvm_max_metadata_text + lvm_mda_header_size)
                throw lvm_error("LVM metadata area is too large");
            std::optional<area_text> read = read_area(reader, area);
            // On equal sequence numbers the area listed first is kept.
            if (read && (!pv.vg || read->vg.seqno > pv.vg->seqno)) {
                pv.vg = std::move(read->vg);
                pv.metadata_text = std::move(read->text);
            }
        } catch (const lvm_error& e) {
            if (!failure) failure = e;
        }
    }
    // Areas that are merely empty or ignored are no failure: the volume is then returned without a
    // group.
    if (!pv.vg && failure) throw *failure;
    return pv;
}
