// The cache's slot choice: use scores of 40, aging by one per miss, least
// recently used among equals.
#include <gtest/gtest.h>

#include "disk/block_cache.h"

namespace {

// The key of a slot that holds no block yet.
constexpr block_number no_key = no_block;

TEST(block_cache, a_new_cache_fills_its_slots_in_index_order) {
    block_cache cache(1024, 8);
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Asked before get(), which would bring the block in itself and make the answer true.
        EXPECT_FALSE(cache.contains(block_number{i * 1024}));
        cache.get(block_number{i * 1024});
        EXPECT_EQ(cache.slot(i).key, block_number{i * 1024});
    }
    EXPECT_EQ(cache.index_size(), 8u);
}

TEST(block_cache, x_y_x_z_with_two_slots_keeps_x_and_drops_y) {
    block_cache cache(1024, 2);
    const block_number x{1024}, y{2048}, z{3072};
    std::uint8_t* x_buffer = cache.get(x);
    EXPECT_EQ(cache.slot(0).score, 40);
    cache.get(y);
    // The miss on y ages the slot in use by one, 40 to 39, and y's own slot starts at 40.
    EXPECT_EQ(cache.slot(0).score, 39);
    EXPECT_EQ(cache.slot(1).score, 40);
    ASSERT_TRUE(cache.contains(x));
    EXPECT_EQ(cache.get(x), x_buffer);
    // A hit adds 40 and ages nothing: 39 + 40 = 79.
    EXPECT_EQ(cache.slot(0).score, 79);
    // This miss ages both slots first, 79 to 78 and 40 to 39, and then takes the lower one, so y
    // has to go.
    cache.get(z);
    EXPECT_EQ(cache.slot(0).score, 78) << "aged by the miss";
    EXPECT_EQ(cache.slot(1).key, z);
    EXPECT_EQ(cache.slot(1).score, 40) << "39 before the choice, then emptied and used";
    EXPECT_TRUE(cache.contains(x));
    EXPECT_FALSE(cache.contains(y));
    EXPECT_TRUE(cache.contains(z));
}

TEST(block_cache, repeated_get_returns_the_same_buffer_and_changes_only_that_slot) {
    block_cache cache(1024, 4);
    cache.get(block_number{0});
    cache.get(block_number{1024});
    // A copy of the slot's values, to compare after the hits on the other slot. The buffer is not
    // compared, hence the null pointer.
    const cache_slot before = {cache.slot(1).key, cache.slot(1).stamp, cache.slot(1).score, nullptr};
    std::uint8_t* first = cache.get(block_number{0});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.get(block_number{0}), first);
    // Block 0 is asked for seven times: the first miss, the call that sets first, and five in the
    // loop. That gives 280, less one.
    EXPECT_EQ(cache.slot(0).score, 40 * 7 - 1) << "one aging from the miss of the second block";
    EXPECT_EQ(cache.slot(0).stamp, cache.access_count());
    EXPECT_EQ(cache.slot(1).score, before.score);
    EXPECT_EQ(cache.slot(1).stamp, before.stamp);
    EXPECT_EQ(cache.slot(2).key, no_key);
}

TEST(block_cache, a_dropped_block_is_a_miss_again_and_its_buffer_is_reused) {
    block_cache cache(1024, 1);
    std::uint8_t* buffer = cache.get(block_number{5 * 1024});
    cache.get(block_number{6 * 1024});
    EXPECT_FALSE(cache.contains(block_number{5 * 1024}));
    EXPECT_EQ(cache.get(block_number{5 * 1024}), buffer) << "slot buffers stay with their slot";
    EXPECT_FALSE(cache.contains(block_number{6 * 1024}));
}

TEST(block_cache, a_block_used_often_outlives_many_newer_ones) {
    block_cache cache(1024, 2);
    for (int i = 0; i < 3; ++i) cache.get(block_number{0});  // score 120
    // Each miss ages the busy block by one and reuses the other slot.
    for (std::uint64_t k = 1; k <= 80; ++k) {
        cache.get(block_number{k * 1024});
        ASSERT_TRUE(cache.contains(block_number{0})) << "after " << k << " misses";
        EXPECT_EQ(cache.slot(0).score, 120 - static_cast<int>(k));
    }
    // Dropped blocks must leave the index as well; otherwise it would have grown to 81 entries.
    EXPECT_EQ(cache.index_size(), 2u);
    // Both slots now hold 40: the tie goes to the one used longer ago.
    cache.get(block_number{81 * 1024});
    // The miss ages both slots to 39. Slot 0 was last used before the loop and slot 1 in its last
    // round, so slot 0 is given up.
    EXPECT_FALSE(cache.contains(block_number{0}));
    EXPECT_TRUE(cache.contains(block_number{80 * 1024}));
}

}  // namespace
