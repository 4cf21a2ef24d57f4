/*
 * Replays a volume's internal journal in memory and returns an overlay of the replayed blocks with
 * a line for the user. The journal inode is opened as an ordinary file, scan_journal picks the
 * copies to replay by journal block, and the inode's own block map turns each into its place on
 * the volume. An ext2fs_error on the way ends in a warning without an overlay.
 */
#include "ext2/journal_recovery.h"

#include "base/ext2fs_error.h"
#include "ext2/block_map.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/extent_map.h"
#include "ext2/journal_scan.h"

namespace {

constexpr const char* as_it_stands = ", and the volume is read as it stands";

// The tail is left empty where there is no journal, as no changes can then be waiting in one.
std::string not_replayed(const std::string& why, const char* tail = ", without the changes still in its journal") {
    return std::string("The journal of this volume needs recovery (feature needs_recovery): ") + why + as_it_stands +
           tail;
}

// Where each journal block lies on the volume, through the journal inode's own map.
class journal_blocks {
public:
    // Only the map that fits the inode's layout is filled in; physical picks it by whether
    // extents_ is set. Inline data must be ruled out before this is built.
    journal_blocks(ext2_volume& volume, const ext2_file_reader& journal) : blocks_(volume) {
        if (journal.layout() == content_layout::extents)
            extents_ = std::make_unique<extent_map>(volume, journal.number(), journal.inode());
        else
            blocks_.assign(journal.inode());
    }
    block_number physical(std::uint32_t logical) {
        return extents_ ? extents_->map_block(logical) : blocks_.map_block(logical);
    }

private:
    block_map blocks_;
    std::unique_ptr<extent_map> extents_;
};

}  // namespace

journal_recovery recover_journal(ext2_volume& volume) {
    journal_recovery recovery;
    if (!volume.features().has_compat(feature::has_journal)) {
        recovery.warning = not_replayed("it has no journal (feature has_journal) to replay", "");
        return recovery;
    }
    const inode_number inode = volume.journal_inode();
    if (inode.value == 0) {
        recovery.warning = not_replayed("its journal lies on another device (s_journal_inum is 0) and is not read");
        recovery.short_of_linux = true;
        return recovery;
    }
    const std::uint32_t block_size = volume.block_size();
    journal_replay replay;
    std::vector<replayed_block> blocks;
    std::uint32_t in_holes = 0;
    try {
        ext2_file_reader journal(volume, block_caching::off);
        journal.open(inode);
        // Inline content has no blocks of its own for the overlay to point at.
        if (journal.layout() == content_layout::inline_data) throw ext2fs::ext2fs_error("its content is inline data");
        // The scanner expects false for a failed read, so the exception stops here; it can then
        // name the journal block and keep the transactions before it.
        const journal_block_reader read = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
            try {
                journal.read(std::uint64_t{first} * block_size, std::uint64_t{count} * block_size, out);
                return true;
            } catch (const ext2fs::ext2fs_error&) {
                return false;
            }
        };
        // The division drops a partial block at the journal's end.
        replay = scan_journal(read, {block_size, volume.blocks_count(), journal.size() / block_size});
        journal_blocks where(volume, journal);
        blocks.reserve(replay.copies.size());
        // The copies come sorted by volume block, and skipping some keeps that order, which
        // journal_overlay requires.
        for (const journal_copy& c : replay.copies) {
            const block_number at = where.physical(c.journal_block);
            // A copy in a hole of the journal was read as zeros: it has no place to be read again from.
            if (at.value != 0)
                blocks.push_back({c.volume_block, at.value, c.escaped});
            else
                ++in_holes;
        }
    } catch (const ext2fs::ext2fs_error& e) {
        // An error while mapping the copies also lands here, and the blocks gathered so far are
        // then dropped.
        recovery.warning = not_replayed("its journal inode " + to_string(inode) + " can't be read (" + e.what() + ")");
        recovery.short_of_linux = true;
        return recovery;
    }
    // Holes come to light only after the scan, so they are added to the result before the warning
    // is worded from it.
    if (in_holes != 0) {
        replay.short_of_linux = true;
        replay.copies_in_holes = in_holes;
    }
    recovery.warning = journal_replay_warning(replay);
    recovery.short_of_linux = replay.short_of_linux;
    // Stays null when no copy is left to lay over, even if transactions were counted.
    if (!blocks.empty()) recovery.overlay = std::make_unique<journal_overlay>(block_size, std::move(blocks));
    return recovery;
}
