// A seeded run of one-byte damages over a v5 volume's metadata (the superblock,
// inodes, directory, extent map and link blocks xfs_db found): each either is
// refused with a message or leaves the listing exactly as the kernel showed it.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/xfs/memory_partition_bytes.h"
#include "tests/xfs/tree_listing.h"
#include "tests/xfs/xfs_helpers.h"
#include "xfs/xfs_error.h"
#include "xfs/xfs_volume.h"

namespace {

struct metadata_range {
    std::string kind;
    std::uint64_t offset;
    std::uint64_t length;
};

std::vector<metadata_range> metadata_ranges(const std::string& name) {
    std::vector<metadata_range> out;
    std::istringstream in(fixture_text(name));
    metadata_range r;
    while (in >> r.kind >> r.offset >> r.length) out.push_back(r);
    return out;
}

TEST(damage_run, one_byte_damages_are_refused_or_change_nothing) {
    std::vector<std::uint8_t> image = fixture_bytes("default.img");
    const std::string expected = fixture_text("default.listing");
    const std::vector<metadata_range> ranges = metadata_ranges("default.metadata");
    ASSERT_GT(ranges.size(), 50u);
    std::mt19937_64 random(20270105);
    const int runs = 150;
    int refused = 0;
    for (int run = 0; run < runs; ++run) {
        const metadata_range& r = ranges[random() % ranges.size()];
        std::uint64_t at = r.offset + random() % r.length;
        std::uint8_t flip = static_cast<std::uint8_t>(1 + random() % 255);
        SCOPED_TRACE(r.kind + " byte " + std::to_string(at) + " ^ " + std::to_string(flip));
        image[at] ^= flip;
        memory_partition_bytes bytes(image);
        try {
            xfs_volume volume(bytes, "damaged");
            EXPECT_EQ(tree_listing(volume), expected);
        } catch (const xfs_error& e) {
            EXPECT_NE(std::string(e.what()), "");
            ++refused;
        }
        image[at] ^= flip;
    }
    // The hash index blocks are not read by a listing; all else is, and checksummed.
    EXPECT_GT(refused, runs / 2);
}

}  // namespace
