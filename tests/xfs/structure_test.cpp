// The pieces below the volume: extent records, the name hash against xfs_db's,
// and trees that point back into themselves.
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/xfs/memory_partition_bytes.h"
#include "tests/xfs/tree_listing.h"
#include "tests/xfs/xfs_helpers.h"
#include "xfs/big_endian.h"
#include "xfs/extent_map.h"
#include "xfs/name_hash.h"
#include "xfs/xfs_error.h"
#include "xfs/xfs_volume.h"

namespace {

// Packs each case by hand into the 16 bytes of a record and expects decode_extent to give the same
// four values back.
TEST(extent_record, fields_at_their_bit_boundaries) {
    struct record_case {
        const char* description;
        std::uint64_t file_block, fs_block, count;
        bool unwritten;
    };
    const record_case cases[] = {
        {"zeros", 0, 0, 1, false},
        {"largest of each field", (1ull << 54) - 1, (1ull << 52) - 1, (1u << 21) - 1, true},
        {"fs block across the two words", 5, (1ull << 43) | 0x1234, 7, false},
        {"unwritten alone", 0, 0, 1, true},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.description);
        std::uint8_t r[16];
        // From the top bit down: 1 bit for unwritten, 54 for the file block, 52 for the fs block,
        // 21 for the count. The fs block is split, its upper 9 bits ending the first word. For
        // file block 5 and fs block 2^43 + 0x1234, l0 is 0xa01, and the shift by 21 in l1 pushes
        // bit 43 out.
        std::uint64_t l0 = (std::uint64_t{c.unwritten} << 63) | (c.file_block << 9) | (c.fs_block >> 43);
        std::uint64_t l1 = (c.fs_block << 21) | c.count;
        store_be64(r, l0);
        store_be64(r + 8, l1);
        xfs_extent e = decode_extent(r);
        EXPECT_EQ(e.file_block, c.file_block);
        EXPECT_EQ(e.fs_block, c.fs_block);
        EXPECT_EQ(e.count, c.count);
        EXPECT_EQ(e.unwritten, c.unwritten);
    }
}

TEST(name_hash, matches_xfs_db) {
    std::istringstream in(fixture_text("name.hashes"));
    int checked = 0;
    // A line holds a name, a tab and the hash in hex. The count after the loop makes a missing or
    // cut fixture fail.
    for (std::string line; std::getline(in, line); ++checked) {
        std::string name = line.substr(0, line.find('\t'));
        std::uint32_t expected = static_cast<std::uint32_t>(std::stoul(line.substr(line.find('\t') + 1), nullptr, 16));
        EXPECT_EQ(directory_name_hash(name), expected) << name;
    }
    EXPECT_EQ(checked, 8);
}

// The inode of a path as the reader finds it, with its place in the image.
struct found_inode {
    xfs_inode inode;
    std::int64_t offset;
};

// Mounts a volume for the look-up alone. It is gone on return, so a test can change the image at
// the offset and mount it afresh.
found_inode find_path(const std::vector<std::uint8_t>& image, std::initializer_list<const char*> path) {
    memory_partition_bytes bytes(image);
    xfs_volume volume(bytes, "test");
    xfs_inode at = volume.root();
    for (const char* name : path) at = volume.inode(volume.find(at, name).value().inode);
    const xfs_superblock& sb = volume.superblock();
    xfs_inode_place p = inode_place(sb, at.number);
    // Groups lie ag_blocks apart in the image, whatever room the inode number gives the block.
    // With 4096-byte blocks and 512-byte inodes, group 0, block 16, slot 3 is at 65536 + 1536 =
    // 67072. The 64-bit operands keep the product from wrapping.
    std::int64_t offset = static_cast<std::int64_t>(
        ((std::uint64_t{p.ag} * sb.ag_blocks + p.ag_block) << sb.block_log) + std::uint64_t{p.slot} * sb.inode_size);
    return {at, offset};
}

// Gives a refusal back as text, so that a test can search it for the block, the reason and the
// inode; errors of other types pass through.
std::string listing_or_error(const std::vector<std::uint8_t>& image) {
    memory_partition_bytes bytes(image);
    try {
        xfs_volume volume(bytes, "test");
        return tree_listing(volume);
    } catch (const xfs_error& e) {
        return std::string("refused: ") + e.what();
    }
}

TEST(loops, an_extent_tree_naming_one_block_twice_is_refused) {
    std::vector<std::uint8_t> image = fixture_bytes("default.img");
    found_inode f = find_path(image, {"fragmented"});
    ASSERT_EQ(f.inode.format, fork_format::btree);
    std::uint8_t* fork = image.data() + f.offset + 176;
    // The tree's root sits in the inode: 4 bytes of header, room for maxrecs 8-byte keys, then as
    // many 8-byte pointers. The pointers start after the room for all keys, not after those in
    // use: a fork of 336 bytes has maxrecs 20 and its pointers at 164.
    std::size_t maxrecs = (f.inode.data_fork.size() - 4) / 16;
    // With fewer than two records there is no second child to overwrite.
    ASSERT_GE(load_be16(fork + 2), 2);
    std::memcpy(fork + 4 + 8 * maxrecs + 8, fork + 4 + 8 * maxrecs, 8);  // the second child is the first
    // Without this the inode's checksum would no longer match, and the loop would not be what is
    // refused.
    reseal(image.data() + f.offset, 512, 100);
    std::string result = listing_or_error(image);
    EXPECT_NE(result.find("extent map block"), std::string::npos) << result;
    EXPECT_NE(result.find("met twice"), std::string::npos) << result;
    EXPECT_NE(result.find("inode " + std::to_string(f.inode.number)), std::string::npos) << result;
}

TEST(loops, a_directory_node_pointing_at_itself_is_refused) {
    std::vector<std::uint8_t> image = fixture_bytes("default.img");
    found_inode dir = find_path(image, {"forms", "node"});
    memory_partition_bytes bytes(image);
    xfs_volume volume(bytes, "test");
    std::vector<xfs_extent> extents;
    {
        partition_metadata_reader reader(bytes);
        extents = read_extent_map(volume.superblock(), reader, dir.inode);
    }
    const xfs_superblock& sb = volume.superblock();
    // The hash index of a directory starts 32 GiB into its file address space; with 4096-byte
    // blocks that is file block 8388608.
    std::uint64_t leaf_block = (32ull << 30) >> sb.block_log;
    const xfs_extent* node = nullptr;
    for (const xfs_extent& e : extents)
        if (e.file_block == leaf_block) node = &e;
    ASSERT_NE(node, nullptr);
    std::int64_t at = fs_block_offset(sb, node->fs_block);
    std::uint8_t* block = image.data() + at;
    ASSERT_EQ(load_be16(block + 8), 0x3ebe);
    std::size_t count = load_be16(block + 56);
    // An entry is a 4-byte hash and a 4-byte child block. The hashes stay as they were, so
    // whichever entry a search picks, it leads back to this same block.
    for (std::size_t i = 0; i < count; ++i) store_be32(block + 64 + 8 * i + 4, static_cast<std::uint32_t>(leaf_block));
    reseal(block, sb.directory_block_size, 12);
    memory_partition_bytes damaged(image);
    // A second mount, so that nothing the first volume has read can answer for the changed block.
    xfs_volume again(damaged, "test");
    xfs_inode d = again.inode(dir.inode.number);
    try {
        again.find(d, "entry_with_a_fairly_long_name_17");
        ADD_FAILURE() << "found through a loop";
    } catch (const xfs_error& e) {
        EXPECT_NE(std::string(e.what()).find("directory node block"), std::string::npos) << e.what();
    }
    // Listing reads the data blocks only, and still lists every name.
    EXPECT_EQ(again.entries(d).size(), 3000u);
}

// Inodes are read a cluster at a time: an unreadable sector beside an inode
// costs the inode it holds, not its neighbours.
class bad_sector_bytes final : public partition_bytes {
public:
    bad_sector_bytes(partition_bytes& inner, std::int64_t bad) : inner_(inner), bad_(bad) {}
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        // Fails a read that touches any byte of the bad sector. With bad_ at 1024, 512 bytes at
        // 512 end just before it and pass, while 1024 bytes at 512 fail.
        return (offset + length <= bad_ || offset >= bad_ + 512) && inner_.read(offset, buffer, length);
    }
    std::int64_t size() const override { return inner_.size(); }
    std::uint32_t sector_size() const override { return 512; }

private:
    partition_bytes& inner_;
    std::int64_t bad_;
};

TEST(bad_sectors, one_beside_an_inode_costs_only_the_inode_it_holds) {
    std::vector<std::uint8_t> image = fixture_bytes("default.img");
    found_inode sub = find_path(image, {"sub"});
    memory_partition_bytes good(image);
    // 512-byte inodes: the other inode of the same 1 KiB.
    bad_sector_bytes bytes(good, sub.offset ^ 512);
    xfs_volume volume(bytes, "bad sector");
    std::optional<xfs_dir_entry> found = volume.find(volume.root(), "sub");
    ASSERT_TRUE(found);
    xfs_inode read = volume.inode(found->inode);
    EXPECT_EQ(read.number, sub.inode.number);
    EXPECT_EQ(volume.entries(read).size(), volume.entries(sub.inode).size());
    // The slot is the low bits of the number, so flipping the lowest one names the inode in the
    // bad sector.
    EXPECT_THROW(volume.inode(sub.inode.number ^ 1), xfs_error);
}

}  // namespace
