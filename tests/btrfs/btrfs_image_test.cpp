// Each fixture volume read whole against what the kernel shows of it mounted
// read-only with subvolid=5: names in listing order, kinds, sizes, modes, link
// counts, times, link targets and every file's bytes.
#include <gtest/gtest.h>


#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_file.h"
#include "btrfs/btrfs_volume.h"
#include "tests/support/image_file_bytes.h"
#include "tests/btrfs/volume_listing.h"
#include "tests/support/test_env.h"

namespace {

std::string fixture(const std::string& name) { return test_env::fixture_file("btrfs_images", name); }

// The buffer takes its full length from file.size() first, so each piece lands at its own offset
// and an empty file causes no read at all.
std::string read_whole(btrfs::btrfs_file& file) {
    std::string bytes(file.size(), '\0');
    // Pieces of an odd size, so reads start and end inside sectors and extents.
    const std::uint64_t piece = 77777;
    // The last piece is cut to what is left: a file of 100000 bytes is read as 77777 and then
    // 22223.
    for (std::uint64_t at = 0; at < bytes.size(); at += piece)
        file.read(at, bytes.data() + at, std::min<std::uint64_t>(piece, bytes.size() - at));
    return bytes;
}

class btrfs_image : public testing::TestWithParam<const char*> {};

TEST_P(btrfs_image, reads_as_the_kernel_shows_it) {
    std::string name = GetParam();
    image_file_bytes device(fixture(name + ".img"));
    btrfs::btrfs_volume volume({&device});
    EXPECT_TRUE(volume.warnings().empty());
    // The fixtures carry their own name as label, which also catches an image stored under the
    // wrong name.
    EXPECT_EQ(volume.super().label, name);
    volume_listing listing = list_volume(volume);
    EXPECT_EQ(listing.text, file_text(fixture(name + ".manifest")));
    for (const listed_file& f : listing.files) {
        auto file = volume.open_file(f.ref);
        // Compared inside EXPECT_TRUE so that a mismatch prints the path and not both whole files.
        EXPECT_TRUE(read_whole(*file) == file_text(fixture(name + ".ref/" + f.ref_name))) << f.path;
    }
}

INSTANTIATE_TEST_SUITE_P(fixtures, btrfs_image,
                         testing::Values("rootdir", "single", "xxhash", "sha256", "blake2", "zstd", "zlib", "lzo"));

TEST(btrfs_lookup, finds_each_listed_name_by_its_hash_and_no_other) {
    image_file_bytes device(fixture("zstd.img"));
    btrfs::btrfs_volume volume({&device});
    auto home = volume.lookup(volume.root(), "home");
    ASSERT_TRUE(home);
    // The entry leads into another subvolume, so the listing and lookups below start from its
    // target and not from the volume's root.
    EXPECT_TRUE(home->subvolume);
    for (const btrfs::dir_entry& entry : volume.list(home->target)) {
        auto found = volume.lookup(home->target, entry.name);
        ASSERT_TRUE(found) << entry.name;
        EXPECT_EQ(found->target, entry.target);
    }
    // Btrfs names are case-sensitive: a capital letter makes another name with another hash.
    EXPECT_FALSE(volume.lookup(home->target, "doomed"));
    EXPECT_FALSE(volume.lookup(home->target, "Notes"));
}

TEST(btrfs_subvolumes, the_default_is_named_by_its_path) {
    image_file_bytes zstd(fixture("zstd.img")), plain(fixture("rootdir.img"));
    btrfs::btrfs_volume with_default({&zstd}), without({&plain});
    EXPECT_EQ(with_default.subvolume_path(with_default.default_subvolume()), "home/nested");
    EXPECT_EQ(without.default_subvolume(), btrfs::tree_id::top_subvolume);
    // The top subvolume has no name of its own, so its path is empty rather than a slash.
    EXPECT_EQ(without.subvolume_path(without.default_subvolume()), "");
}

TEST(btrfs_holes, sparse_ranges_are_holes_and_data_is_not) {
    image_file_bytes device(fixture("zstd.img"));
    btrfs::btrfs_volume volume({&device});
    auto holes = volume.lookup(volume.root(), "holes");
    ASSERT_TRUE(holes);
    auto file = volume.open_file(holes->target);
    // 4 MiB with 5 bytes at 3 MiB: holes before and after its one block.
    using run = std::pair<std::uint64_t, std::uint64_t>;
    // Each pair is a start and an end, not a length: the data block fills 3145728 to 3149824, and
    // the second hole runs on to 4194304.
    EXPECT_EQ(file->holes(), (std::vector<run>{{0, 3 << 20}, {(3 << 20) + 4096, 4 << 20}}));
    auto preallocated = volume.open_file(volume.lookup(volume.root(), "preallocated")->target);
    // Preallocated space without written data reads as zeros and counts as a hole. The run ends at
    // 200000, which is no multiple of 4096, so its end is not rounded to a block.
    EXPECT_EQ(preallocated->holes(), (std::vector<run>{{4096, 200000}}));
}

TEST(btrfs_superblock, a_damaged_primary_gives_way_to_its_copy) {
    image_file_bytes device(fixture("rootdir.img"));
    const std::string intact = list_volume(btrfs::btrfs_volume({&device})).text;
    device.damage(0x10000 + 0x100, 0x01);  // inside the checksummed part
    btrfs::btrfs_volume volume({&device});
    // The first copy lies at 64 MiB, so only a volume larger than that has one to fall back on.
    EXPECT_EQ(volume.super().found_at, 0x4000000u);
    EXPECT_EQ(list_volume(volume).text, intact);
    device.damage(0x10040, 0x01);  // the magic: no Btrfs there
    EXPECT_EQ(btrfs::btrfs_volume({&device}).super().found_at, 0x4000000u);
}

TEST(btrfs_log, a_log_left_in_place_is_named_in_a_warning) {
    image_file_bytes device(fixture("log.img"));
    btrfs::btrfs_volume volume({&device});
    // An ASSERT, because the next lines index the first warning.
    ASSERT_EQ(volume.warnings().size(), 1u);
    EXPECT_NE(volume.warnings()[0].find("'logged'"), std::string::npos);
    EXPECT_NE(volume.warnings()[0].find("fsync log"), std::string::npos);
}

}  // namespace
