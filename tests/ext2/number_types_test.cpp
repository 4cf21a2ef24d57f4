// Block, inode and plain numbers do not stand in for each other at the volume's
// and the cache's functions: a swapped argument fails to compile.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "disk/block_cache.h"
#include "disk/partition.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"

namespace {

// A call that does not compile inside a requires-expression makes the concept false instead of
// stopping the build, so the asserts below can demand that a call is rejected.
template <typename N>
concept reads_inode_by = requires(ext2_volume& v, N n, std::uint8_t* p) {
    v.read_inode(n, p);
};
template <typename N>
concept reads_block_by = requires(ext2_volume& v, N n, void* p) {
    v.read_block(n, p, 1024u, block_caching::on);
};
template <typename N>
concept opens_by = requires(ext2_file_reader& r, N n) {
    r.open(n);
};
template <typename N>
concept walks_by = requires(ext2_volume& v, N n) {
    directory_walk(v, n, [](const directory_child&) {});
};
template <typename N>
concept caches_by = requires(block_cache& c, N n) {
    c.get(n);
};
template <typename N>
concept partition_reads_by = requires(partition& p, N n, void* b) {
    p.read_blocks(n, b, 1024u, block_caching::on);
};

// The plain integer is tried besides the other number type: an implicit constructor from an
// integer would let it through, and this assert would then fail.
static_assert(reads_inode_by<inode_number> && !reads_inode_by<block_number> && !reads_inode_by<std::uint32_t>);
static_assert(reads_block_by<block_number> && !reads_block_by<inode_number> && !reads_block_by<std::uint32_t>);
static_assert(opens_by<inode_number> && !opens_by<block_number> && !opens_by<std::uint32_t>);
static_assert(walks_by<inode_number> && !walks_by<block_number> && !walks_by<std::uint32_t>);
static_assert(caches_by<block_number> && !caches_by<inode_number> && !caches_by<std::uint64_t>);
static_assert(partition_reads_by<block_number> && !partition_reads_by<std::int64_t>);
// sizeof does not evaluate its operand, so the member can be named without an object.
static_assert(sizeof(block_number::value) == 8, "block numbers are 64-bit");

TEST(number_types, a_block_number_holds_64_bits) {
    // The one is widened before the shift, since shifting a 32-bit value by 40 is undefined. Kept
    // in 32 bits, 2 to the 40th would become 0, and both expectations would fail.
    const block_number far{std::uint64_t{1} << 40};
    EXPECT_EQ(to_string(far), "1099511627776");
    EXPECT_LT(block_number{1}, far);
}

}  // namespace
