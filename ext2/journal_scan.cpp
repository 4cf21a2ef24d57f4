/*
 * Scans a jbd2 journal and works out which journal block holds the newest valid copy of each
 * volume block, without writing anything. The superblock is checked first and sets the log's
 * limits and tag layout. A first pass then walks the log from its start and keeps the tags and
 * revoke blocks of committed transactions; a second step weighs tags against revocations and picks
 * the copies. Problems are recorded in the result rather than thrown: damage ends the walk but
 * keeps earlier transactions, while a refusal leaves no copies at all.
 */
#include "ext2/journal_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "base/crc32.h"
#include "ext2/journal_format.h"
#include "volume/page_aligned_buffer.h"

namespace {

// With 4096-byte blocks this makes a window of 256 blocks.
constexpr std::uint32_t window_bytes = 1u << 20;

// Sequence numbers wrap: a is after b when the distance forward from b is short.
bool sequence_after(std::uint32_t a, std::uint32_t b) noexcept { return static_cast<std::int32_t>(a - b) > 0; }

std::string loop_text(std::uint32_t log_length) {
    return "the log runs on past its own " + std::to_string(log_length) + " blocks, a loop in its sequence";
}

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// The log is read front to back: one read per megabyte, not per block, into
// a buffer on a page boundary.
class log_window {
public:
    // The capacity is at least one block, even if a block were larger than the window.
    log_window(const journal_block_reader& read, std::uint32_t block_size, std::uint32_t length)
        : read_(read),
          block_size_(block_size),
          length_(length),
          capacity_(std::max<std::uint32_t>(1, window_bytes / block_size)),
          bytes_(static_cast<std::size_t>(capacity_) * block_size) {}

    // The pointer holds only until the next call, which may refill the buffer; null means the read
    // failed. i must be below length_, or the subtraction for the count would wrap.
    const std::uint8_t* block(std::uint32_t i) {
        if (i < first_ || i >= first_ + count_) {
            // A miss loads from i forwards: block 300 of a 400-block log, with room for 256, loads
            // the 100 blocks 300 to 399.
            const std::uint32_t count = std::min(capacity_, length_ - i);
            if (!read_(i, count, bytes_.data())) return nullptr;
            first_ = i;
            count_ = count;
        }
        return bytes_.data() + static_cast<std::size_t>(i - first_) * block_size_;
    }

private:
    const journal_block_reader& read_;
    std::uint32_t block_size_;
    std::uint32_t length_;
    std::uint32_t capacity_;
    page_aligned_buffer bytes_;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
};

// One descriptor tag with its data block. The sequence is kept because a revocation is weighed
// against it only after the whole log is walked.
struct found_tag {
    std::uint64_t volume_block;
    std::uint32_t journal_block;
    std::uint32_t sequence;
    bool escaped;
    // Also true when the journal carries no checksums.
    bool checksum_ok;
};

// Only the block's place is kept; its records are read again in apply, once the tagged blocks are
// known.
struct found_revoke {
    std::uint32_t journal_block;
    std::uint32_t sequence;
};

// Good for a single run, which moves the result out. read_superblock must succeed before the other
// steps, as they rely on the limits it sets.
class journal_scanner {
public:
    journal_scanner(const journal_block_reader& read, const journal_volume& volume) : read_(read), volume_(volume) {}

    journal_replay run() {
        if (!read_superblock()) return std::move(replay_);
        if (start_ == 0) return std::move(replay_);  // a clean log
        log_window window(read_, volume_.block_size, max_len_);
        scan(window);
        // A refusal drops the transactions committed before it too, so no copies are chosen.
        if (replay_.refused.empty()) apply(window);
        return std::move(replay_);
    }

private:
    // Returns false so that a check in read_superblock can report and fail in one statement. A
    // later call replaces the earlier text.
    bool damaged(std::string what) {
        replay_.damage = std::move(what);
        return false;
    }
    bool unreadable(std::uint32_t block) {
        replay_.short_of_linux = true;
        return damaged("journal block " + std::to_string(block) + " can't be read");
    }

    // True when at least one of the bits in f is set, so a mask of two features asks for either.
    bool has_incompat(std::uint32_t f) const noexcept { return (incompat_ & f) != 0; }
    bool checksummed() const noexcept { return has_incompat(journal::incompat_csum_v2 | journal::incompat_csum_v3); }

    // Starts from the CRC of the journal's UUID, so a block from another journal doesn't match.
    std::uint32_t seeded(const std::uint8_t* p, std::size_t n) const noexcept { return crc32c(seed_, p, n); }

    // The checksum of a whole block with the four bytes at field counted as zeros.
    std::uint32_t block_checksum(const std::uint8_t* block, std::uint32_t field) const noexcept {
        // For a commit block the field is at 16: 16 bytes, four zeros, then the rest from byte 20.
        // For a descriptor or revoke block the field is the last four bytes and the final part is
        // empty.
        static constexpr std::uint8_t zeros[4] = {};
        std::uint32_t crc = seeded(block, field);
        crc = crc32c(crc, zeros, 4);
        return crc32c(crc, block + field + 4, volume_.block_size - field - 4);
    }

    // Fills the fields the scan depends on, and returns false with the damage text set when one
    // can't be used. Each value is checked before something is derived from it.
    bool read_superblock() {
        const std::uint32_t bs = volume_.block_size;
        // Block 0 is the superblock, so a log needs at least one more.
        if (volume_.journal_blocks < 2) return damaged("the journal inode holds fewer than 2 blocks");
        std::vector<std::uint8_t> block(bs);
        if (!read_(0, 1, block.data())) return unreadable(0);
        const std::uint8_t* sb = block.data();
        if (load_be32(sb) != journal::magic) return damaged("the journal superblock has no journal magic number");
        const std::uint32_t type = load_be32(sb + 4);
        if (type != journal::superblock_v1 && type != journal::superblock_v2)
            return damaged("the journal superblock has block type " + std::to_string(type));
        if (const std::uint32_t size = load_be32(sb + journal::sb::block_size); size != bs)
            return damaged("the journal's block size " + std::to_string(size) + " differs from the volume's " +
                           std::to_string(bs));
        max_len_ = load_be32(sb + journal::sb::max_len);
        first_ = load_be32(sb + journal::sb::first);
        sequence_ = load_be32(sb + journal::sb::sequence);
        start_ = load_be32(sb + journal::sb::start);
        // A journal shorter than its inode is accepted; a longer one would send reads past the
        // inode's end.
        if (max_len_ > volume_.journal_blocks)
            return damaged("the journal superblock gives " + std::to_string(max_len_) +
                           " blocks, more than the journal inode's " + std::to_string(volume_.journal_blocks));
        // A first log block of 0 or past the end is no reason to give up the
        // log: e2fsck replays from s_start and goes there only when the log
        // wraps, which there ends it.
        if (type == journal::superblock_v2) {
            // A version 1 superblock has no feature fields; incompat_ then stays 0, which also
            // means no checksums and the short tags.
            incompat_ = load_be32(sb + journal::sb::feature_incompat);
        }
        // An unknown feature may change the layout of the log, so it can't be decoded on a guess.
        if (const std::uint32_t unknown = incompat_ & ~journal::known_incompat)
            return damaged("the journal has unknown incompatible features " + hex(unknown));
        seed_ = crc32c(~0u, sb + journal::sb::uuid, 16);
        if (checksummed()) {
            if (sb[journal::sb::checksum_type] != journal::checksum_type_crc32c)
                return damaged("the journal superblock gives checksum type " +
                               std::to_string(sb[journal::sb::checksum_type]));
            // The superblock's checksum covers its 1024 bytes, not the whole block, with its own
            // field as zeros. It starts from all ones, not from the UUID seed.
            std::uint8_t copy[journal::superblock_bytes];
            std::memcpy(copy, sb, sizeof copy);
            std::memset(copy + journal::sb::checksum, 0, 4);
            if (crc32c(~0u, copy, sizeof copy) != load_be32(sb + journal::sb::checksum))
                return damaged("the journal superblock fails its checksum");
        }
        // The log's end is exclusive; the fast commit area, if there is one, is taken off the
        // journal's end below.
        log_end_ = max_len_;
        if (has_incompat(journal::incompat_fast_commit)) {
            replay_.fast_commit = true;
            replay_.short_of_linux = true;
            std::uint32_t fast = load_be32(sb + journal::sb::fast_commit_blocks);
            if (fast == 0) fast = journal::default_fast_commit_blocks;
            // The inner min keeps the subtraction from wrapping when first_ is past the journal.
            // With 1024 blocks, first_ 1 and 256 fast commit blocks, 256 is below 1023 and the log
            // ends at 768; with 200 blocks, 256 is not below 199 and the journal is given up.
            if (fast >= max_len_ - std::min(std::max(first_, 1u), max_len_))
                return damaged("the journal's " + std::to_string(fast) +
                               " fast commit blocks leave no room for its log");
            log_end_ = max_len_ - fast;
        }
        // A start of 0 marks a clean log and passes here; run returns for it before scanning.
        if (start_ != 0 && start_ >= log_end_)
            return damaged("the journal's log start " + std::to_string(start_) + " lies past its log's " +
                           std::to_string(log_end_) + " blocks");
        // Tag sizes come out as 16 for checksum v3, 14 for v2 with 64-bit numbers, 12 for 64-bit
        // alone, 10 for v2 alone and 8 with none of them. A wrong size would misread each tag
        // after the first.
        if (has_incompat(journal::incompat_csum_v3)) {
            tag_bytes_ = 16;
        } else {
            tag_bytes_ = 12;
            if (has_incompat(journal::incompat_csum_v2)) tag_bytes_ += 2;
            if (!has_incompat(journal::incompat_64bit)) tag_bytes_ -= 4;
        }
        return true;
    }

    // The result may lie past the log when first_ does, so it must be checked before it is read,
    // as step does.
    std::uint32_t next(std::uint32_t block) const noexcept { return block + 1 >= log_end_ ? first_ : block + 1; }

    // Pass one: the committed transactions' tags and revoke blocks, up to where the log ends.
    void scan(log_window& window) {
        // Tags and revokes of the open transaction wait in local lists and move to the committed
        // ones only at its commit block. So each return from this method drops an unfinished
        // transaction.
        const std::uint32_t bs = volume_.block_size;
        const std::uint32_t log_length = log_end_;
        const std::uint32_t tail = checksummed() ? journal::tail_bytes : 0;
        std::vector<found_tag> tags;
        std::vector<found_revoke> revokes;
        // Why e2fsck would refuse the journal, should this transaction commit.
        std::string refusal;
        std::uint32_t expected = sequence_;
        std::uint32_t at = start_;
        std::uint64_t walked = 0;
        bool wrapped_off = false;
        // Back at the start the sequence numbers end the log; a walk longer
        // than the whole journal loops. A wrap to a first block past the log
        // ends it.
        auto step = [&](std::uint32_t& block) {
            block = next(block);
            // The block is out of range here, so callers must not read it after a false.
            if (block >= log_end_) {
                wrapped_off = true;
                return false;
            }
            // walked counts data blocks too, since tags advance through the same step.
            return ++walked <= log_length;
        };
        auto stepped = [&](std::uint32_t& block) {
            if (step(block)) return true;
            // Running off by a wrap is a plain end of the log; only the loop is reported as
            // damage.
            if (!wrapped_off) {
                replay_.short_of_linux = true;
                damaged(loop_text(log_length));
            }
            return false;
        };
        for (;;) {
            const std::uint8_t* block = window.block(at);
            if (!block) {
                unreadable(at);
                return;
            }
            // The usual end of the log: blocks left from an earlier lap carry an older sequence or
            // no magic. It is not damage.
            if (load_be32(block) != journal::magic || load_be32(block + 8) != expected) return;
            const std::uint32_t type = load_be32(block + 4);
            const std::string where =
                " of transaction " + std::to_string(expected) + " at journal block " + std::to_string(at);
            if (type == journal::descriptor) {
                // A bad checksum is only noted here, and the first one noted is kept. It counts if
                // the transaction commits; without a commit block the transaction is dropped
                // anyway.
                if (checksummed() && block_checksum(block, bs - 4) != load_be32(block + bs - 4) && refusal.empty())
                    refusal = "the descriptor block" + where + " fails its checksum";
                // The tags are decoded before the window moves on to their data.
                std::vector<std::uint8_t> descriptor(block, block + bs);
                // The data blocks follow the descriptor in tag order, one per tag.
                std::uint32_t data = at;
                for (std::uint32_t offset = journal::header_size; offset + tag_bytes_ <= bs - tail;) {
                    const std::uint8_t* tag = descriptor.data() + offset;
                    const bool v3 = has_incompat(journal::incompat_csum_v3);
                    // v3 has 32 bits of flags at offset 4 and its checksum at 12. The other
                    // layouts have 16 bits of flags at 6, with the v2 checksum in the 16 bits at
                    // 4.
                    const std::uint32_t flags = v3 ? load_be32(tag + 4) : load_be16(tag + 6);
                    std::uint64_t target = load_be32(tag);
                    if (has_incompat(journal::incompat_64bit)) target |= std::uint64_t{load_be32(tag + 8)} << 32;
                    // Stepped before the target is judged: a tag outside the volume still owns a
                    // data block, and skipping it would pair later tags with the wrong data.
                    if (!stepped(data)) return;
                    const bool outside = target >= volume_.blocks_count;
                    if (outside) ++replay_.tags_outside;
                    bool ok = true;
                    if (checksummed() && !outside) {
                        // This may refill the window, after which block no longer points at the
                        // descriptor.
                        const std::uint8_t* copy = window.block(data);
                        if (!copy) {
                            unreadable(data);
                            return;
                        }
                        // The checksum takes the sequence in big-endian bytes, ahead of the data,
                        // so a data block left from another transaction fails it.
                        std::uint8_t sequence[4] = {
                            static_cast<std::uint8_t>(expected >> 24), static_cast<std::uint8_t>(expected >> 16),
                            static_cast<std::uint8_t>(expected >> 8), static_cast<std::uint8_t>(expected)};
                        const std::uint32_t sum = crc32c(seeded(sequence, 4), copy, bs);
                        // v2 has room for only the low 16 bits of the sum.
                        ok = v3 ? sum == load_be32(tag + 12) : (sum & 0xFFFF) == load_be16(tag + 4);
                    }
                    // A tag with a bad checksum is kept, because a revocation may yet make it
                    // irrelevant; apply decides.
                    if (!outside) tags.push_back({target, data, expected, (flags & journal::tag_escaped) != 0, ok});
                    offset += tag_bytes_;
                    // With 8-byte tags the first starts at 12; if it brings a UUID the next starts
                    // at 12 + 8 + 16 = 36, and if that one shares it, the third at 44.
                    if (!(flags & journal::tag_same_uuid)) offset += journal::tag_uuid_bytes;
                    if (flags & journal::tag_last) break;
                }
                // The step at the end of the loop then lands on the block after the last data
                // block.
                at = data;
            } else if (type == journal::revoke) {
                // Fewer bytes than its header revoke nothing; more than the block holds refuse the journal.
                const std::uint32_t used = load_be32(block + journal::revoke_count_offset);
                if (checksummed() && block_checksum(block, bs - 4) != load_be32(block + bs - 4) && refusal.empty())
                    refusal = "the revoke block" + where + " fails its checksum";
                // apply relies on this: a committed revoke block has its used bytes within the
                // block, so its records can be read without another bound.
                if (used > bs - tail && refusal.empty())
                    refusal = "the revoke block" + where + " gives " + std::to_string(used) +
                              " bytes in use, more than its " + std::to_string(bs - tail);
                revokes.push_back({at, expected});
            } else if (type == journal::commit) {
                if (checksummed() && block_checksum(block, journal::commit_checksum_offset) !=
                                         load_be32(block + journal::commit_checksum_offset)) {
                    // The transaction is dropped and the walk ends, but those committed before it
                    // are still replayed.
                    damaged("the commit block" + where + " fails its checksum");
                    return;
                }
                // Weighed only now, with a valid commit block, when the faulty transaction would
                // really count.
                if (!refusal.empty()) {
                    replay_.refused = std::move(refusal);
                    return;
                }
                committed_tags_.insert(committed_tags_.end(), tags.begin(), tags.end());
                committed_revokes_.insert(committed_revokes_.end(), revokes.begin(), revokes.end());
                tags.clear();
                revokes.clear();
                ++replay_.transactions;
                replay_.last_sequence = expected;
                // Unsigned, so it wraps from 2^32 - 1 to 0; sequence_after allows for that.
                ++expected;
            } else {
                return;  // any other block type ends the log, as a stale block would
            }
            if (!stepped(at)) return;
        }
    }

    // Passes two and three: the revocations of the tagged blocks, then the newest copy of each.
    void apply(log_window& window) {
        struct revocation {
            bool revoked = false;
            std::uint32_t sequence = 0;
        };
        // Only tagged blocks get an entry, so the map is bounded by the tags and revocations of
        // other blocks are passed over.
        std::unordered_map<std::uint64_t, revocation> revoked;
        revoked.reserve(committed_tags_.size());
        for (const found_tag& tag : committed_tags_) revoked.try_emplace(tag.volume_block);
        const std::uint32_t record = has_incompat(journal::incompat_64bit) ? 8 : 4;
        for (const found_revoke& r : committed_revokes_) {
            const std::uint8_t* block = window.block(r.journal_block);
            // No copy has been chosen yet, so copies stays empty: a missed revocation could bring
            // back an old version of a block.
            if (!block) {
                unreadable(r.journal_block);
                return;
            }
            const std::uint32_t used = load_be32(block + journal::revoke_count_offset);
            // used counts the 16-byte header as well: with 4-byte records, 24 gives two of them,
            // at 16 and 20, and a value below 20 gives none.
            for (std::uint32_t offset = journal::revoke_header_bytes; offset + record <= used; offset += record) {
                const std::uint64_t target =
                    record == 8 ? std::uint64_t{load_be32(block + offset)} << 32 | load_be32(block + offset + 4)
                                : load_be32(block + offset);
                const auto found = revoked.find(target);
                if (found == revoked.end()) continue;
                // The latest revocation of a block is the one that counts, as it covers the
                // earlier ones.
                if (!found->second.revoked || sequence_after(r.sequence, found->second.sequence))
                    found->second = {true, r.sequence};
            }
        }
        // Maps a volume block to its index in copies, so a newer copy overwrites the older one in
        // place and each volume block appears once.
        std::unordered_map<std::uint64_t, std::size_t> newest;
        newest.reserve(committed_tags_.size());
        for (const found_tag& tag : committed_tags_) {
            const revocation& r = revoked[tag.volume_block];
            // A revocation covers copies of its own transaction and earlier ones: with a block
            // revoked in transaction 7, copies from 6 and 7 are skipped and one from 8 is
            // replayed.
            if (r.revoked && !sequence_after(tag.sequence, r.sequence)) continue;
            // Checked after the revocation, so a revoked copy with a bad checksum is not counted
            // as a failure.
            if (!tag.checksum_ok) {
                ++replay_.failed_block_checksums;
                continue;
            }
            const journal_copy copy{tag.volume_block, tag.journal_block, tag.escaped};
            if (auto [at, added] = newest.try_emplace(tag.volume_block, replay_.copies.size()); added)
                replay_.copies.push_back(copy);
            else
                replay_.copies[at->second] = copy;
        }
        // Gives the order journal_overlay asks for. It must come last, since sorting invalidates
        // the indexes in newest.
        std::sort(replay_.copies.begin(), replay_.copies.end(),
                  [](const journal_copy& a, const journal_copy& b) { return a.volume_block < b.volume_block; });
    }

    // Held by reference; the caller's reader must live until run returns.
    const journal_block_reader& read_;
    journal_volume volume_;
    journal_replay replay_;
    std::uint32_t max_len_ = 0;
    // Where the log wraps to; it may be 0 or past the log, as only a wrap uses it.
    std::uint32_t first_ = 0;
    std::uint32_t sequence_ = 0;
    std::uint32_t start_ = 0;
    std::uint32_t log_end_ = 0;
    std::uint32_t incompat_ = 0;
    std::uint32_t seed_ = 0;
    std::uint32_t tag_bytes_ = 8;
    std::vector<found_tag> committed_tags_;
    std::vector<found_revoke> committed_revokes_;
};

}  // namespace

journal_replay scan_journal(const journal_block_reader& read, const journal_volume& volume) {
    return journal_scanner(read, volume).run();
}

// The result must be complete, including copies_in_holes, which the scan itself does not set. A
// refusal stands alone, without the counts.
std::string journal_replay_warning(const journal_replay& replay) {
    std::string text = "The journal of this volume needs recovery (feature needs_recovery): ";
    if (!replay.refused.empty())
        return text + "none of it is replayed, as e2fsck replays none of a journal where " + replay.refused +
               ", and the volume is read as it stands";
    // Transactions are counted at their commit blocks, so an unfinished one does not show up here.
    if (replay.transactions == 0)
        text += "it holds no complete transaction to replay, and the volume is read as it stands";
    else
        text += std::to_string(replay.transactions) +
                (replay.transactions == 1 ? " transaction was" : " transactions were") +
                " replayed in memory, up to sequence " + std::to_string(replay.last_sequence);
    if (!replay.damage.empty()) text += "; the replay stopped: " + replay.damage;
    if (replay.failed_block_checksums != 0)
        text += "; " + std::to_string(replay.failed_block_checksums) +
                (replay.failed_block_checksums == 1 ? " block fails its" : " blocks fail their") +
                " checksum and stays as it stands";
    if (replay.tags_outside != 0)
        text += "; " + std::to_string(replay.tags_outside) +
                (replay.tags_outside == 1 ? " tag names a block" : " tags name blocks") +
                " outside the volume, left out of the replay";
    if (replay.copies_in_holes != 0)
        text += "; " + std::to_string(replay.copies_in_holes) +
                (replay.copies_in_holes == 1 ? " copy lies" : " copies lie") +
                " in a hole of the journal inode and is not replayed";
    if (replay.fast_commit) text += "; fast commit blocks are not replayed";
    if (replay.short_of_linux) text += " (Linux would replay more: what it would change is not shown)";
    return text;
}
