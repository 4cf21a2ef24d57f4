// Journals that need recovery against e2fsck's replay of the same volumes: the
// scan and overlay on their own, block by block, and the volume mounted in
// modern mode through the whole stack against what debugfs says of the
// replayed copy; classic mode reads the volume as it stands.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include "ext2/ext2_file_reader.h"
#include "ext2/inode_fields.h"
#include "ext2/journal_overlay.h"
#include "ext2/journal_scan.h"
#include "ext2/superblock_fields.h"
#include "tests/ext2/debugfs_reference.h"
#include "tests/support/test_env.h"

namespace {

// Checks journal recovery at two depths against files prepared beforehand, which share a base name
// and differ in suffix. The first test feeds the extracted journal to the scan, turns the copies
// it finds into an overlay and lays that over the raw volume block by block. The others mount the
// image and compare its listing, inode fields, file content or raw blocks with the reference. The
// mount warning is checked too, since it tells how much was replayed and why a replay stopped.
std::string images_dir() { return test_env::tmp_dir() + "/journal_images/"; }

// A file that cannot be opened fails the test but does not end it: the caller goes on with an
// empty vector.
std::vector<std::uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For the kernel's journal, the count debugfs's logdump finds.
constexpr std::uint32_t as_logdump_counts = ~0u;

std::string text_of(const std::string& path) {
    const std::vector<std::uint8_t> bytes = bytes_of(path);
    return {bytes.begin(), bytes.end()};
}

// A count of 0 stands for a journal from which nothing can be replayed; as_logdump_counts takes
// the number from a file instead.
struct journal_case {
    const char* name;
    std::uint32_t transactions;
    const char* damage;  // a part of the damage text; empty for a log read to its end
};

class journal_case_test : public ::testing::TestWithParam<journal_case> {
protected:
    std::string base = images_dir() + GetParam().name;

    // The .commits file is read only for the case that asks for it, so the other cases need none.
    std::uint32_t transactions() const {
        return GetParam().transactions == as_logdump_counts
                   ? static_cast<std::uint32_t>(std::stoul(text_of(base + ".commits")))
                   : GetParam().transactions;
    }
};

TEST_P(journal_case_test, laid_over_the_volume_the_scan_gives_the_replayed_copy) {
    const std::vector<std::uint8_t> volume = bytes_of(base + ".img");
    const std::vector<std::uint8_t> replayed = bytes_of(base + ".ref.img");
    const std::vector<std::uint8_t> journal = bytes_of(base + ".journal");
    ASSERT_EQ(volume.size(), replayed.size());
    // The superblock takes 1024 bytes from offset 1024, so a shorter image would make the next
    // read run past the buffer.
    ASSERT_GE(volume.size(), 2048u);
    // The field at byte 24 is a shift, not a size: 0 gives 1024-byte blocks and 2 gives 4096.
    const std::uint32_t block_size = 1024u << load_le32(volume.data() + superblock_offset + 24);
    ASSERT_EQ(journal.size() % block_size, 0u);

    const journal_block_reader read = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
        // Widened before multiplying: block 1048576 of 4096 bytes starts at 2^32, which would wrap
        // to 0 in 32 bits.
        const std::uint64_t at = std::uint64_t{first} * block_size, n = std::uint64_t{count} * block_size;
        // A range reaching past the journal fails as a whole, and nothing is copied.
        if (at + n > journal.size()) return false;
        std::memcpy(out, journal.data() + at, n);
        return true;
    };
    const journal_replay replay =
        scan_journal(read, {block_size, volume.size() / block_size, journal.size() / block_size});
    // A kernel journal with one commit or none would prove little, so the prepared log must hold
    // several.
    if (GetParam().transactions == as_logdump_counts) {
        EXPECT_GT(transactions(), 1u);
    }
    EXPECT_EQ(replay.transactions, transactions());
    if (*GetParam().damage)
        EXPECT_NE(replay.damage.find(GetParam().damage), std::string::npos) << replay.damage;
    else
        EXPECT_EQ(replay.damage, "");
    EXPECT_EQ(replay.failed_block_checksums, 0u);

    // Here the "device" is the journal's content, so a copy lies at its journal block.
    std::vector<replayed_block> blocks;
    // The escaped mark has to travel with the copy: jbd2 zeroes the first four bytes of a block
    // that begins with the journal's magic number, and they must be put back when it is laid over.
    for (const journal_copy& c : replay.copies) blocks.push_back({c.volume_block, c.journal_block, c.escaped});
    const journal_overlay overlay(block_size, std::move(blocks));
    const device_reader device = [&](std::int64_t offset, void* out, std::uint32_t length) {
        if (static_cast<std::uint64_t>(offset) + length > journal.size()) return false;
        std::memcpy(out, journal.data() + offset, length);
        return true;
    };

    // e2fsck also rewrites the superblock and the journal's: those blocks stay out.
    const std::uint64_t superblock_block = superblock_offset / block_size;
    const std::uint64_t journal_superblock = std::stoull(text_of(base + ".jsb"));
    std::vector<std::uint8_t> block(block_size);
    std::size_t differing = 0;
    for (std::uint64_t b = 0; b < volume.size() / block_size; ++b) {
        // With 1 KiB blocks the superblock is block 1; with 4 KiB blocks it lies inside block 0,
        // and the whole of that block is skipped.
        if (b == superblock_block || b == journal_superblock) continue;
        std::memcpy(block.data(), volume.data() + b * block_size, block_size);
        // Called for blocks the journal does not hold as well, so an overlay that changes a block
        // it should leave alone is caught too.
        ASSERT_TRUE(overlay.lay_over(static_cast<std::int64_t>(b * block_size), block.data(), block_size, device));
        if (std::memcmp(block.data(), replayed.data() + b * block_size, block_size) != 0) {
            ADD_FAILURE() << "block " << b << " differs from the replayed copy's";
            // The test has already failed; five blocks are enough to show where, without a message
            // for the whole volume.
            if (++differing == 5) break;
        }
    }
}

// Keyed by the first column, but the row is kept whole, so type, size and time stay at indexes 1
// to 3. A number that comes twice keeps its last row.
std::map<std::uint32_t, std::vector<std::string>> read_inodes(const std::string& path) {
    std::map<std::uint32_t, std::vector<std::string>> inodes;
    for (auto& row : read_tsv(path)) inodes[static_cast<std::uint32_t>(std::stoul(row.at(0)))] = row;
    return inodes;
}

TEST_P(journal_case_test, mounted_it_lists_and_reads_as_debugfs_reads_the_replayed_copy) {
    opened_image image(base + ".img", program_mode::modern);
    ext2_volume& volume = image.volume();
    const std::string& warning = volume.mount_warning();
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(warning.rfind("The journal of this volume needs recovery (feature needs_recovery): ", 0), 0u) << warning;
    if (transactions() > 0) {
        // The search text ends in the singular, which matches "1 transaction" and "3 transactions"
        // alike.
        EXPECT_NE(warning.find(std::to_string(transactions()) + " transaction"), std::string::npos) << warning;
    }
    // For a case without damage the text is empty and is found in any warning.
    EXPECT_NE(warning.find(GetParam().damage), std::string::npos) << warning;

    const std::vector<listed_child> ours = list_tree(volume);
    const std::vector<std::string> theirs = listing_lines(base + ".listing");
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i].line, theirs[i]);

    const auto inodes = read_inodes(base + ".inodes");
    int files = 0;
    for (const listed_child& entry : ours) {
        const directory_child& c = entry.child;
        SCOPED_TRACE(entry.line);
        const auto found = inodes.find(c.inode_number);
        ASSERT_NE(found, inodes.end());
        const std::vector<std::string>& row = found->second;
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(kind_from_mode(inode_mode(c.inode)), kind_of_debugfs_type(row[1]));
        EXPECT_EQ(full_size(c.inode, c.extra), std::stoull(row[2]));
        EXPECT_EQ(full_mtime(c.inode, c.extra), std::stoll(row[3]));
        // Type, size and time were compared above for directories and empty files too; only
        // regular files with content go on to the dump.
        if (row[1] != "regular" || row[2] == "0") continue;
        expect_content_matches_dump(volume, c, base + ".dump/" + std::to_string(c.inode_number));
        ++files;
    }
    // Keeps the test from passing when hardly any content was compared.
    EXPECT_GE(files, 4);
}

// Classic mode looks at no feature: the volume as it stands, without a warning.
TEST(journal_classic, an_ext3_volume_needing_recovery_is_read_as_it_stands) {
    const std::string base = images_dir() + "ext3_1k";
    opened_image image(base + ".img", program_mode::classic);
    EXPECT_EQ(image.volume().mount_warning(), "");
    const std::vector<listed_child> ours = list_tree(image.volume());
    const std::vector<std::string> theirs = listing_lines(base + ".asis.listing");
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i].line, theirs[i]);
    // If replaying left the listing unchanged, the comparison above could not tell a plain read
    // from a replayed one.
    EXPECT_NE(theirs, listing_lines(base + ".listing")) << "the replay would change the listing";
}

// One damage each to a five-transaction journal, against e2fsck's replay of a
// copy: the blocks e2fsck replays, or none where it discards the journal.
// What e2fsck's copy shows: blocks it replayed, none (it discarded the
// journal), or either (the kernel may have written its log home already).
enum class e2fsck_copy { replayed, as_it_stands, either };

// The e2fsck field describes the reference copy, not the reader; the reader must match that copy
// whichever value is given.
struct damage_case {
    const char* name;
    e2fsck_copy e2fsck;
    const char* warning;  // a part of the warning
};

class journal_damage_test : public ::testing::TestWithParam<damage_case> {};

// Reads raw blocks through the mounted image's partition, below files and directories, so blocks
// that no file or listing would reach are compared as well. The warning must give the case's
// reason, and the volume must not count as read short of Linux, even where none of the journal is
// replayed.
TEST_P(journal_damage_test, mounted_it_reads_block_for_block_as_e2fsck_leaves_a_copy) {
    const std::string name = GetParam().name;
    // Cases with the kernel_ prefix use the images of the replay tests; the rest have a folder of
    // their own.
    const std::string base =
        test_env::tmp_dir() + (name.rfind("kernel_", 0) == 0 ? "/journal_images/" : "/journal_damages/") + name;
    const std::vector<std::uint8_t> as_it_stands = bytes_of(base + ".img");
    const std::vector<std::uint8_t> replayed = bytes_of(base + ".ref.img");
    ASSERT_EQ(as_it_stands.size(), replayed.size());
    const std::uint32_t block_size = 1024u << load_le32(as_it_stands.data() + superblock_offset + 24);
    const std::uint64_t journal_superblock = std::stoull(text_of(base + ".jsb"));

    opened_image image(base + ".img", program_mode::modern);
    const std::string& warning = image.volume().mount_warning();
    EXPECT_NE(warning.find(GetParam().warning), std::string::npos) << warning;
    EXPECT_FALSE(image.volume().read_short_of_linux()) << warning;

    // e2fsck rewrites the superblock and the journal's: those blocks stay out.
    partition& volume = image.disk.partition(0);
    std::vector<std::uint8_t> block(block_size);
    std::size_t differing = 0;
    bool replay_shows = false;
    for (std::uint64_t b = 0; b < as_it_stands.size() / block_size; ++b) {
        if (b == superblock_offset / block_size || b == journal_superblock) continue;
        const std::uint8_t* theirs = replayed.data() + b * block_size;
        // Notes whether the reference differs from the untouched image anywhere outside the two
        // superblocks, which shows that e2fsck replayed something.
        replay_shows |= std::memcmp(theirs, as_it_stands.data() + b * block_size, block_size) != 0;
        ASSERT_TRUE(volume.read(static_cast<std::int64_t>(b * block_size), block.data(), block_size));
        if (std::memcmp(block.data(), theirs, block_size) != 0) {
            ADD_FAILURE() << "block " << b << " differs from e2fsck's copy";
            if (++differing == 5) break;
        }
    }
    // Confirms that the prepared copy is what the case says it is. Without this, a reference that
    // was never replayed would match a reader that replays nothing.
    if (GetParam().e2fsck != e2fsck_copy::either)
        EXPECT_EQ(replay_shows, GetParam().e2fsck == e2fsck_copy::replayed) << text_of(base + ".fsck");
}

// How far a fault reaches depends on where it lies. A tag outside the volume is passed over and
// all 5 transactions count; a bad commit checksum in transaction 4 keeps the 3 before it; a bad
// descriptor or revoke checksum in a committed transaction drops the whole journal, but in an
// uncommitted one it costs nothing already committed. With checksums a revoke block has 4 bytes
// less for records, 4096 - 4 = 4092, so 4096 in use is too many there.
INSTANTIATE_TEST_SUITE_P(
    damages, journal_damage_test,
    ::testing::Values(
        damage_case{"whole", e2fsck_copy::replayed, "5 transactions were replayed"},
        damage_case{"tag_outside", e2fsck_copy::replayed,
                    "5 transactions were replayed in memory, up to sequence 5; 1 tag names a block outside the volume"},
        damage_case{"tag_past_end", e2fsck_copy::replayed, "1 tag names a block outside the volume"},
        damage_case{"tag_outside_stale", e2fsck_copy::as_it_stands,
                    "the descriptor block of transaction 5 at journal block"},
        damage_case{
            "descriptor_checksum", e2fsck_copy::as_it_stands,
            "none of it is replayed, as e2fsck replays none of a journal where the descriptor block of transaction 4"},
        damage_case{"revoke_checksum", e2fsck_copy::as_it_stands,
                    "the revoke block of transaction 2 at journal block 15 fails its checksum"},
        damage_case{"revoke_checksum_uncommitted", e2fsck_copy::replayed, "1 transaction was replayed"},
        damage_case{"commit_checksum", e2fsck_copy::replayed,
                    "3 transactions were replayed in memory, up to sequence 3; the replay stopped: the commit block of "
                    "transaction 4"},
        damage_case{"revoke_bytes_short", e2fsck_copy::replayed, "5 transactions were replayed"},
        damage_case{"revoke_bytes_long", e2fsck_copy::as_it_stands, "gives 4100 bytes in use, more than its 4096"},
        damage_case{"revoke_bytes_long_summed", e2fsck_copy::as_it_stands,
                    "gives 4096 bytes in use, more than its 4092"},
        damage_case{"revoke_bytes_long_uncommitted", e2fsck_copy::replayed, "1 transaction was replayed"},
        damage_case{"first_zero", e2fsck_copy::replayed, "5 transactions were replayed"},
        damage_case{"first_past_end", e2fsck_copy::replayed, "5 transactions were replayed"},
        // The kernel's log across the end, its s_first before the log.
        damage_case{"kernel_wrapped_first_0", e2fsck_copy::either, "needs recovery"},
        damage_case{"kernel_wrapped_first_2", e2fsck_copy::either, "needs recovery"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counts are of committed transactions that can be replayed: bad_commit has its fault in
// transaction 2, so 1 remains, and bad_superblock has no readable journal, so 0. Case names become
// both file names and test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(journals, journal_case_test,
                         ::testing::Values(journal_case{"several", 3, ""}, journal_case{"revoke", 3, ""},
                                           journal_case{"uncommitted", 1, ""}, journal_case{"csum_v3", 2, ""},
                                           journal_case{"csum_v2", 2, ""}, journal_case{"ext3_1k", 2, ""},
                                           journal_case{"grown", 1, ""},
                                           journal_case{"bad_commit", 1, "the commit block of transaction 2"},
                                           journal_case{"bad_superblock", 0, "no journal magic number"},
                                           journal_case{"kernel_wrapped", as_logdump_counts, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
