// One-byte damages of the blocks a whole read of a volume touches: each gives
// either exactly the undamaged output (mended from a copy, or a byte that does
// not matter) or a refusal, never other output.
#include <gtest/gtest.h>

#include <random>

#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_file.h"
#include "btrfs/btrfs_volume.h"
#include "tests/support/image_file_bytes.h"
#include "tests/btrfs/volume_listing.h"
#include "tests/support/test_env.h"

namespace {

using byte_ranges = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// The listing and every file's bytes, as one text; the ranges read for files
// without checksums (whose damage no reader can see) go to `unchecked`.
std::string everything(image_file_bytes& device, byte_ranges* unchecked = nullptr) {
    btrfs::btrfs_volume volume({&device});
    volume_listing listing = list_volume(volume);
    std::string all = listing.text;
    for (const listed_file& f : listing.files) {
        bool checked = !(volume.stat(f.ref).flags & btrfs::inode_flag::nodatasum);
        std::size_t before = device.reads.size();
        auto file = volume.open_file(f.ref);
        std::string bytes(file->size(), '\0');
        file->read(0, bytes.data(), bytes.size());
        all += bytes;
        if (!checked && unchecked) unchecked->insert(unchecked->end(), device.reads.begin() + before, device.reads.end());
    }
    return all;
}

bool inside(const byte_ranges& ranges, std::uint64_t offset) {
    for (auto& [at, length] : ranges)
        if (offset >= at && offset - at < length) return true;
    return false;
}

struct damage_case {
    const char* image;
    int runs;
};

class btrfs_damage : public testing::TestWithParam<damage_case> {};

TEST_P(btrfs_damage, never_gives_other_output) {
    image_file_bytes device(test_env::fixture_file("btrfs_images", std::string(GetParam().image) + ".img"));
    byte_ranges unchecked;
    const std::string intact = everything(device, &unchecked);
    auto touched = device.reads;
    std::uint64_t total = 0;
    for (auto& [offset, length] : touched) total += length;
    std::mt19937_64 random(20270105);
    int refused = 0, same = 0;
    for (int run = 0; run < GetParam().runs; ++run) {
        std::uint64_t pick = random() % total;
        std::uint64_t offset = 0;
        for (auto& [at, length] : touched) {
            if (pick < length) {
                offset = at + pick;
                break;
            }
            pick -= length;
        }
        if (inside(unchecked, offset)) continue;
        device.damage(offset, static_cast<std::uint8_t>(1u << (random() % 8)));
        try {
            EXPECT_TRUE(everything(device) == intact) << "damage at " << offset;
            ++same;
        } catch (const btrfs::btrfs_error&) {
            ++refused;
        }
    }
    device.damage(0, 0);
    std::printf("%s: %d damages, %d read as intact, %d refused\n", GetParam().image, GetParam().runs, same, refused);
    EXPECT_GT(refused, 0);
}

// rootdir keeps its metadata twice (DUP): damages there are mended; single has one copy.
INSTANTIATE_TEST_SUITE_P(fixtures, btrfs_damage,
                         testing::Values(damage_case{"rootdir", 300}, damage_case{"single", 300},
                                         damage_case{"zstd", 200}, damage_case{"lzo", 100}),
                         [](const auto& info) { return std::string(info.param.image); });

}  // namespace
