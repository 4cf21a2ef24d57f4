// journal_scan: which journal block holds the newest committed copy of each
// volume block, found the way recovery finds it: the log from s_start on while
// the sequence numbers follow, each transaction up to a valid commit block,
// revoked blocks left out of the transactions before their revocation.
// Reads the journal only; holds block numbers, never block contents.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads count consecutive journal blocks from first on (logical blocks of the
// journal, first + count at most its length) into out; false when it can't.
using journal_block_reader = std::function<bool(std::uint32_t first, std::uint32_t count, std::uint8_t* out)>;

struct journal_volume {
    std::uint32_t block_size = 0;
    std::uint64_t blocks_count = 0;
    // Blocks the journal inode spans.
    std::uint64_t journal_blocks = 0;
};

struct journal_copy {
    std::uint64_t volume_block = 0;
    std::uint32_t journal_block = 0;
    // The block's first four bytes were the journal's magic, zeroed in the copy.
    bool escaped = false;
};

struct journal_replay {
    // One per volume block, the newest copy, in volume block order.
    std::vector<journal_copy> copies;
    std::uint32_t transactions = 0;
    std::uint32_t last_sequence = 0;  // of the last replayed transaction
    // Why the replay stopped before the log's natural end; empty when it did not.
    std::string damage;
    // Copies whose tag checksum fails: left out, as recovery leaves them.
    std::uint32_t failed_block_checksums = 0;
    // Tags naming a block past the volume's end: left out, the rest of their
    // transactions replayed, as e2fsck replays them.
    std::uint32_t tags_outside = 0;
    // Why e2fsck would discard the whole journal and replay none of it (a
    // committed transaction's descriptor or revoke block that fails its
    // checksum or gives a revoke table longer than its block); empty when not.
    std::string refused;
    // The journal has fast commit blocks, which are not replayed.
    bool fast_commit = false;
    // Linux would replay more than this: a journal block that can't be read,
    // a log that loops, fast commits.
    bool short_of_linux = false;
    // Copies the journal inode maps to no block, set by its reader.
    std::uint32_t copies_in_holes = 0;
};

journal_replay scan_journal(const journal_block_reader& read, const journal_volume& volume);

// The one line the volume shows for its replayed journal.
std::string journal_replay_warning(const journal_replay& replay);
