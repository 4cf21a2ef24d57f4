// The inode's extra fields: i_extra_isize bounds, extra times, epoch bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "ext2/directory_walk.h"
#include "ext2/inode_extra.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/modern_volume.h"

namespace {

// Checks how the part of an inode record beyond its first 128 bytes is bounded and used.
// i_extra_isize says how much of that part is valid; a bad value must be refused alike when the
// file is read and when a directory walk meets it. Time fields count only if the size covers them,
// and their low two bits carry a time past the signed 32-bit range.
TEST(inode_extra, extra_isize_fits_the_record_or_is_refused) {
    struct {
        std::uint16_t extra_isize;
        std::string expected;
    } const cases[] = {
        {0, ""},
        {32, ""},
        {128, ""},
        {30, "Inode 11 has i_extra_isize 30, not a multiple of 4" + corrupt},
        {132, "Inode 11 has i_extra_isize 132, past the end of its 256-byte record" + corrupt},
    };
    // The record has 256 bytes, 128 of them before the extra part, so 128 just fits and 132 would
    // end at byte 260.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra_isize);
        volume_builder builder = modern_builder();
        const std::uint32_t file = builder.add_file("x");
        builder.set_inode_extra(file, c.extra_isize);
        modern_volume mounted(builder.image());
        EXPECT_EQ(read_outcome(mounted.volume(), file), c.expected);
        // A directory walk meets the same record as a child.
        builder.make_directory(2, 2, {{file, "x"}});
        // The builder has changed since the first image, so the walk needs a fresh image and
        // mount.
        modern_volume walked(builder.image());
        std::string outcome;
        try {
            directory_walk(walked.volume(), inode_number{2}, [](const directory_child&) {});
        } catch (const ext2fs::ext2fs_error& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.expected);
    }
}

TEST(inode_extra, extra_time_fields_count_only_within_extra_isize) {
    struct {
        std::uint16_t extra_isize;
        inode_extra expected;
    } const cases[] = {
        {4, {0, 0, 0, 0}},
        {8, {0, 0, 0x11, 0}},
        {12, {0, 0, 0x11, 0x22}},
        {16, {0, 0x33, 0x11, 0x22}},
    };
    // The same three values are passed each time, and four more bytes of size bring in one more:
    // 0x11 at 8, 0x22 at 12, 0x33 at 16. A field outside the size must read as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra_isize);
        volume_builder builder = modern_builder();
        const std::uint32_t file = builder.add_file("x");
        builder.set_inode_extra(file, c.extra_isize, 0x11, 0x22, 0x33);
        modern_volume mounted(builder.image());
        inode_image image{};
        inode_extra extra;
        ASSERT_TRUE(mounted.volume().read_inode(inode_number{file}, image.data(), &extra));
        EXPECT_EQ(extra, c.expected);
    }
}

TEST(inode_extra, epoch_bits_extend_a_signed_32_bit_time) {
    struct {
        std::int32_t seconds;
        std::uint32_t extra;
        std::int64_t expected;
    } const cases[] = {
        {0, 0, 0},
        {-1, 0, -1},                          // 1969
        {-2147483647 - 1, 0, -2147483648LL},  // 1901
        {-2147483647 - 1, 1, 2147483648LL},   // 2038, the first second past 32 bits
        {-1, 1, 4294967295LL},
        {0, 3, 3LL << 32},
        {5, 0xFFFFFFFCu, 5},  // nanoseconds only
        {-12, 0x4 | 2, (2LL << 32) - 12},
    };
    // The low two bits of extra count steps of 2^32 seconds, added to the signed time; the higher
    // bits are nanoseconds. For -12 with extra 6, the low bits are 2, which gives 2 * 2^32 - 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + "/" + std::to_string(c.extra));
        EXPECT_EQ(extended_seconds(c.seconds, c.extra), c.expected);
    }
}

}  // namespace
