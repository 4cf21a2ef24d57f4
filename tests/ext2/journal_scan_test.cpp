// The journal scan and overlay on their own, against e2fsck's replay: every
// block of the volume as it stands, with the scan's copies laid over it from
// the journal's own content, equals that block of the replayed copy.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ext2/journal_overlay.h"
#include "ext2/journal_scan.h"
#include "ext2/superblock_fields.h"
#include "tests/support/test_env.h"

namespace {

// Runs the journal scan and the overlay without mounting a volume. For each case it loads the
// volume as it stands, the replayed copy and the extracted journal, scans the journal, and checks
// the transaction count and the damage text. The copies found are then handed to an overlay that
// reads them from the journal bytes, and the volume is compared with the replayed copy block by
// block. The block size comes from the volume's own superblock and sets the units for these steps.
std::string images_dir() { return test_env::tmp_dir() + "/journal_images/"; }

// Failing to open a file only records a failure and yields an empty vector, so the size checks in
// the test must come before the first access to the bytes.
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

// The expected result for one set of files that share the name as prefix. Damage does not mean
// zero transactions: bad_commit expects one transaction and a damage text.
struct journal_case {
    const char* name;
    std::uint32_t transactions;
    const char* damage;  // a part of the damage text; empty for a log read to its end
};

class journal_scan_case : public ::testing::TestWithParam<journal_case> {};

TEST_P(journal_scan_case, laid_over_the_volume_it_gives_the_replayed_copy) {
    const std::string base = images_dir() + GetParam().name;
    const std::vector<std::uint8_t> volume = bytes_of(base + ".img");
    const std::vector<std::uint8_t> replayed = bytes_of(base + ".ref.img");
    const std::vector<std::uint8_t> journal = bytes_of(base + ".journal");
    ASSERT_EQ(volume.size(), replayed.size());
    ASSERT_GE(volume.size(), 2048u);
    // Reads the shift stored at byte 24 of the superblock: a stored 1 gives 1024 << 1 = 2048
    // bytes.
    const std::uint32_t block_size = 1024u << load_le32(volume.data() + superblock_offset + 24);
    ASSERT_EQ(journal.size() % block_size, 0u);

    // Block numbers turn into byte positions in 64 bits: block 4194304 of 1024 bytes is byte 2^32,
    // which 32 bits would wrap to 0. A range that ends past the journal gives false and leaves out
    // untouched.
    const journal_block_reader read = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
        const std::uint64_t at = std::uint64_t{first} * block_size, n = std::uint64_t{count} * block_size;
        if (at + n > journal.size()) return false;
        std::memcpy(out, journal.data() + at, n);
        return true;
    };
    const journal_replay replay =
        scan_journal(read, {block_size, volume.size() / block_size, journal.size() / block_size});
    // The marker value is replaced by the number in the .commits file before anything is compared
    // with it.
    const std::uint32_t transactions = GetParam().transactions == as_logdump_counts
                                           ? static_cast<std::uint32_t>(std::stoul(text_of(base + ".commits")))
                                           : GetParam().transactions;
    if (GetParam().transactions == as_logdump_counts) {
        EXPECT_GT(transactions, 1u);
    }
    EXPECT_EQ(replay.transactions, transactions);
    // Tests the first character, so an empty text asks for a log read to its end with no damage
    // reported at all.
    if (*GetParam().damage)
        EXPECT_NE(replay.damage.find(GetParam().damage), std::string::npos) << replay.damage;
    else
        EXPECT_EQ(replay.damage, "");
    EXPECT_EQ(replay.failed_block_checksums, 0u);

    // Here the "device" is the journal's content, so a copy lies at its journal block.
    std::vector<replayed_block> blocks;
    // A copy names two places: the volume block it replaces and the journal block that holds its
    // bytes. Both are block numbers, which is why the overlay also needs the block size.
    for (const journal_copy& c : replay.copies) blocks.push_back({c.volume_block, c.journal_block, c.escaped});
    const journal_overlay overlay(block_size, std::move(blocks));
    // The offset is in bytes from the start of the journal, and length is added to it in 64 bits
    // before the bounds check.
    const device_reader device = [&](std::int64_t offset, void* out, std::uint32_t length) {
        if (static_cast<std::uint64_t>(offset) + length > journal.size()) return false;
        std::memcpy(out, journal.data() + offset, length);
        return true;
    };

    // e2fsck also rewrites the superblock and the journal's: those blocks stay out.
    const std::uint64_t superblock_block = superblock_offset / block_size;
    // The .jsb file holds the volume block where the journal's superblock lies, not a position
    // within the journal.
    const std::uint64_t journal_superblock = std::stoull(text_of(base + ".jsb"));
    std::vector<std::uint8_t> block(block_size);
    std::size_t differing = 0;
    for (std::uint64_t b = 0; b < volume.size() / block_size; ++b) {
        if (b == superblock_block || b == journal_superblock) continue;
        // The buffer is refilled from the unreplayed volume each time, because lay_over changes it
        // in place.
        std::memcpy(block.data(), volume.data() + b * block_size, block_size);
        ASSERT_TRUE(overlay.lay_over(static_cast<std::int64_t>(b * block_size), block.data(), block_size, device));
        if (std::memcmp(block.data(), replayed.data() + b * block_size, block_size) != 0) {
            ADD_FAILURE() << "block " << b << " differs from the replayed copy's";
            // Stops after the fifth differing block to keep the output short; the test has failed
            // by then anyway.
            if (++differing == 5) break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    journals, journal_scan_case,
    ::testing::Values(journal_case{"several", 3, ""}, journal_case{"revoke", 3, ""},
                      journal_case{"uncommitted", 1, ""}, journal_case{"csum_v3", 2, ""},
                      journal_case{"csum_v2", 2, ""}, journal_case{"ext3_1k", 2, ""},
                      journal_case{"bad_commit", 1, "the commit block of transaction 2"},
                      journal_case{"bad_superblock", 0, "no journal magic number"},
                      journal_case{"kernel_wrapped", as_logdump_counts, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
