// link_target: a short link's text lies in the inode's block slots, a longer
// one in its data.
#include "copy/link_target.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/ext2fs_error.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

// Gets a symbolic link's text for display, in two overloads. The one taking an inode number reads
// the inode into a fresh dir_entry and hands it to the other, which picks between the inode's own
// bytes and a file read. ext2fs errors from either read come back as text in place of the target,
// so callers get a string to print and not an error to handle.
std::string link_target(ext2_volume& volume, const dir_entry& link) {
    constexpr std::uint64_t slots_bytes = 4 * inode_block_count;
    constexpr std::uint64_t longest = 4096;
    const std::uint64_t size = inode_size(link.inode.data());
    // With either flag the block slots hold an extent tree or inline data, so even a short size
    // must go through the reader.
    const bool mapped = (inode_flags(link.inode.data()) & (inode_flag::extents | inode_flag::inline_data)) != 0;
    // Strictly less: a text of exactly slots_bytes is read as file data.
    if (size < slots_bytes && !mapped) {
        const auto* text = link.inode.data() + inode_field::block;
        return std::string(text, text + size);
    }
    try {
        ext2_file_reader reader(volume, block_caching::on);
        reader.open(inode_number{link.inode_number});
        // The cap bounds the allocation whatever size the inode claims: 10000 gives a buffer of
        // 4096.
        std::vector<std::uint8_t> text(static_cast<std::size_t>(std::min(reader.size(), longest)));
        reader.read(0, text.size(), text.data());
        return std::string(text.begin(), text.end());
    } catch (const ext2fs::ext2fs_error& failure) {
        return std::string("(unreadable: ") + failure.what() + ")";
    }
}

std::string link_target(ext2_volume& volume, std::uint32_t link_inode) {
    dir_entry link;
    link.inode_number = link_inode;
    try {
        // Failure can come as false or as an exception; both end in the same kind of text.
        if (!volume.read_inode(inode_number{link_inode}, link.inode.data(), &link.extra))
            return "(unreadable: Can't read inode " + std::to_string(link_inode) + ")";
    } catch (const ext2fs::ext2fs_error& failure) {
        return std::string("(unreadable: ") + failure.what() + ")";
    }
    return link_target(volume, link);
}
