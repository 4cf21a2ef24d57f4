// ext2_volume as a mounted_volume: its items, files, links and facts through the
// directory walk and the file reader.
#include <algorithm>
#include <string_view>
#include <vector>

#include "base/ext2fs_error.h"
#include "ext2/directory_name_match.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_facts.h"
#include "ext2/ext2_item.h"
#include "ext2/ext2_volume.h"
#include "ext2/ext2_volume_file.h"
#include "ext2/inode_fields.h"

namespace {

// list and look_up both build their items here, so an entry found by name carries the same
// stray_dot mark as one found by listing.
volume_item item_of(const directory_child& child) {
    volume_item item = ext2_item(child.inode_number, child.inode, child.extra, child.name);
    item.stray_dot = child.stray_dot;
    return item;
}

}  // namespace

// Turns a false from read_inode into an exception, so callers use the returned image without a
// check of their own.
inode_image ext2_volume::inode_of(item_id item, inode_extra* extra) {
    inode_image image{};
    const inode_number n{ext2_inode_of(item)};
    if (!read_inode(n, image.data(), extra)) throw ext2fs::ext2fs_error("Can't read inode " + to_string(n));
    return image;
}

volume_item ext2_volume::root() { return read_item(ext2_root_inode); }

// An inode does not record its own name, so an item read by id alone gets an empty one; list and
// look_up take theirs from the directory entry.
volume_item ext2_volume::read_item(item_id id) {
    inode_extra extra;
    const inode_image image = inode_of(id, &extra);
    return ext2_item(ext2_inode_of(id), image, extra, {});
}

bool ext2_volume::list(item_id folder, const std::function<void(const volume_item&)>& child,
                       const std::function<bool()>& keep_going) {
    return directory_walk(
        *this, inode_number{ext2_inode_of(folder)}, [&](const directory_child& c) { child(item_of(c)); }, keep_going);
}

// An exact match beats a folded one wherever it stands in the folder. If a folded match comes
// first it is kept, but the walk goes on; a later exact match replaces it and ends the walk.
// is_folder takes the walk's own result, apart from whether the name was found.
std::optional<volume_item> ext2_volume::look_up(item_id folder, const std::string& name, bool& is_folder) {
    const directory_name_match matches(*this, inode_of(folder), name);
    std::optional<volume_item> found;
    bool exact = false;
    is_folder = directory_walk(
        *this, inode_number{ext2_inode_of(folder)},
        [&](const directory_child& child) {
            const name_match m = matches(child.name);
            // Of several folded matches the first one stays.
            if (m == name_match::none || (found && m == name_match::folded)) return;
            found = item_of(child);
            exact = m == name_match::exact;
        },
        [&] { return !exact; }, [&](std::string_view stored) { return matches(stored) != name_match::none; });
    return found;
}

// The file keeps a reference to this volume, so the volume must outlive it.
std::unique_ptr<volume_file> ext2_volume::open(item_id file, block_caching caching) {
    return std::make_unique<ext2_volume_file>(*this, inode_number{ext2_inode_of(file)}, caching);
}

std::string ext2_volume::link_target(item_id link) {
    // A short link's text lies in the inode's block slots, a longer one in its data.
    constexpr std::uint64_t slots_bytes = 4 * inode_block_count;
    // Caps the buffer, so a damaged size field can't ask for a huge allocation; a longer text is
    // cut here.
    constexpr std::uint64_t longest = 4096;
    const inode_image image = inode_of(link);
    const std::uint64_t size = ::inode_size(image.data());
    // With either flag set the slots don't hold plain link text from the first byte to the last,
    // so even a short link goes through the reader.
    const bool mapped = (inode_flags(image.data()) & (inode_flag::extents | inode_flag::inline_data)) != 0;
    // A text that would fill the slots completely already goes through the reader.
    if (size < slots_bytes && !mapped) {
        const auto* text = image.data() + inode_field::block;
        return std::string(text, text + size);
    }
    ext2_file_reader reader(*this, block_caching::on);
    reader.open(inode_number{ext2_inode_of(link)});
    std::vector<std::uint8_t> text(static_cast<std::size_t>(std::min(reader.size(), longest)));
    reader.read(0, text.size(), text.data());
    return std::string(text.begin(), text.end());
}

volume_facts ext2_volume::facts() const {
    volume_facts facts = ext2_facts_of(superblock_);
    if (checksums_.descriptors != descriptor_checksum::none) facts.verified.push_back("group descriptor checksums");
    if (checksums_.metadata) facts.verified.push_back("metadata checksums");
    return facts;
}

// No warning gives an empty list, not a list with one empty line.
std::vector<std::string> ext2_volume::warnings() const {
    if (mount_warning_.empty()) return {};
    return {mount_warning_};
}
