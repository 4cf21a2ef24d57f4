// Volumes over several devices against what the kernel shows of them: read
// whole from every member, from the members left when one is missing where
// the profile keeps a copy, and refused where it keeps none.
#include <gtest/gtest.h>

#include <random>

#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_file.h"
#include "btrfs/btrfs_volume.h"
#include "tests/support/image_file_bytes.h"
#include "tests/btrfs/volume_listing.h"
#include "tests/support/test_env.h"

namespace {

std::string fixture(const std::string& name) { return test_env::fixture_file("btrfs_raid_images", name); }

// `name` begins the fixture's file names and `devices` is the number of its images. The last field
// chooses between reading on and a refusal when one member is left out.
struct raid_case {
    const char* name;
    int devices;
    bool survives_a_missing_member;
};

// The images count from 1 and the vector from 0, so all[0] is device 1: "raid1" with 2 devices
// gives raid1.1.img and raid1.2.img. The caller must keep the vector alive while a volume uses the
// raw pointers taken from it.
std::vector<std::unique_ptr<image_file_bytes>> members_of(const std::string& name, int devices) {
    std::vector<std::unique_ptr<image_file_bytes>> all;
    for (int i = 1; i <= devices; ++i)
        all.push_back(std::make_unique<image_file_bytes>(fixture(name + "." + std::to_string(i) + ".img")));
    return all;
}

// Listing and bytes against the kernel's, or the refusal.
void expect_as_mounted(const std::string& name, const std::vector<partition_bytes*>& given) {
    // Opened in here and not by the caller, so that an error from opening and one from reading
    // both leave this function, where EXPECT_THROW can take either as the refusal.
    btrfs::btrfs_volume volume(given);
    volume_listing listing = list_volume(volume);
    EXPECT_EQ(listing.text, file_text(fixture(name + ".manifest")));
    for (const listed_file& f : listing.files) {
        auto file = volume.open_file(f.ref);
        std::string bytes(file->size(), '\0');
        file->read(0, bytes.data(), bytes.size());
        EXPECT_TRUE(bytes == file_text(fixture(name + ".ref/" + f.ref_name))) << f.path;
    }
}

class btrfs_raid : public testing::TestWithParam<raid_case> {
protected:
    std::vector<std::unique_ptr<image_file_bytes>> members() { return members_of(GetParam().name, GetParam().devices); }
    // The leading colons are needed: this member hides the free function of the same name, and the
    // call with two arguments would not compile without them.
    void expect_as_mounted(const std::vector<partition_bytes*>& given) { ::expect_as_mounted(GetParam().name, given); }
};

TEST_P(btrfs_raid, reads_as_the_kernel_shows_it_from_every_member_in_any_order) {
    auto all = members();
    std::vector<partition_bytes*> given;
    // Given backwards, so a member's place in the list cannot stand in for its device number:
    // three members arrive as 3, 2, 1 and then 1 again.
    for (auto it = all.rbegin(); it != all.rend(); ++it) given.push_back(it->get());
    given.push_back(all[0].get());  // the same device twice counts once
    expect_as_mounted(given);
    btrfs::btrfs_volume volume(given);
    EXPECT_TRUE(volume.missing_devices().empty());
    EXPECT_TRUE(volume.warnings().empty());
}

TEST_P(btrfs_raid, a_missing_member_is_named_and_read_around_where_a_copy_is_kept) {
    auto all = members();
    // Each member is left out in turn. Indexes start at 0 and device numbers at 1, so left_out 0
    // must be reported as missing device 1.
    for (int left_out = 0; left_out < GetParam().devices; ++left_out) {
        std::vector<partition_bytes*> given;
        for (int i = 0; i < GetParam().devices; ++i)
            if (i != left_out) given.push_back(all[i].get());
        if (GetParam().survives_a_missing_member) {
            expect_as_mounted(given);
            btrfs::btrfs_volume volume(given);
            ASSERT_EQ(volume.missing_devices(), std::vector<std::uint64_t>{std::uint64_t(left_out + 1)});
            ASSERT_EQ(volume.warnings().size(), 1u);
            EXPECT_NE(volume.warnings()[0].find("device " + std::to_string(left_out + 1)), std::string::npos);
        } else {
            EXPECT_THROW(expect_as_mounted(given), btrfs::btrfs_error) << "without device " << left_out + 1;
        }
    }
}

// Two lost members of a RAID6 row: a data stripe and P, a data stripe and Q, or
// two data stripes (rebuilt from P and Q); the rotation of the rows meets each.
TEST(btrfs_raid6, any_two_members_missing_are_rebuilt_from_p_and_q) {
    const int count = 4;
    auto all = members_of("raid6", count);
    // With `second` always above `first`, four devices give six pairs, from 1 and 2 to 3 and 4,
    // each tried once.
    for (int first = 0; first < count; ++first)
        for (int second = first + 1; second < count; ++second) {
            // Failures inside expect_as_mounted show only that function's lines; the trace adds
            // which pair was missing.
            SCOPED_TRACE("without devices " + std::to_string(first + 1) + " and " + std::to_string(second + 1));
            std::vector<partition_bytes*> given;
            for (int i = 0; i < count; ++i)
                if (i != first && i != second) given.push_back(all[i].get());
            expect_as_mounted("raid6", given);
            btrfs::btrfs_volume volume(given);
            EXPECT_EQ(volume.missing_devices(),
                      (std::vector<std::uint64_t>{std::uint64_t(first + 1), std::uint64_t(second + 1)}));
        }
    // Three are more than RAID6 keeps.
    std::vector<partition_bytes*> one{all[0].get()};
    EXPECT_THROW(expect_as_mounted("raid6", one), btrfs::btrfs_error);
}

// Every block has a second copy (or parity): one-byte damages on one member,
// metadata and data alike, are all mended and the output is always the undamaged one.
TEST(btrfs_raid_damage, every_damage_on_one_member_is_mended_from_the_others) {
    // Only profiles that can rebuild a lost block are listed; raid0 keeps nothing to mend from.
    for (auto [name, count] : {std::pair{"raid1", 2}, std::pair{"raid1z", 2}, std::pair{"raid5", 3}, std::pair{"raid6", 4}}) {
        std::vector<std::unique_ptr<image_file_bytes>> members;
        std::vector<partition_bytes*> given;
        for (int i = 1; i <= count; ++i) {
            members.push_back(std::make_unique<image_file_bytes>(fixture(std::string(name) + "." + std::to_string(i) + ".img")));
            given.push_back(members.back().get());
        }
        // Opens a new volume on each call, so no block cached by an earlier run can hide a damage.
        auto everything = [&] { return listing_and_bytes(btrfs::btrfs_volume(given)); };
        const std::string intact = everything();
        for (auto& damaged : members) {
            // A copy, because each later call of everything() reads the member again and may add
            // to the list while it is being walked.
            auto touched = damaged->reads;
            std::uint64_t total = 0;
            for (auto& [offset, length] : touched) total += length;
            // A member that was never read would leave nothing to damage, and the modulo below
            // would divide by zero.
            ASSERT_GT(total, 0u);
            // The fixed seed repeats the same choices in each run of the test, so a failure can be
            // reproduced.
            std::mt19937_64 random(7);
            for (int run = 0; run < 60; ++run) {
                // `pick` counts through the ranges as if they lay end to end. With reads of 100
                // bytes at 4096 and 50 at 8192, a pick of 120 passes the first range, becomes 20
                // and gives offset 8212. Ranges read more often are hit more often.
                std::uint64_t pick = random() % total, offset = 0;
                for (auto& [at, length] : touched) {
                    if (pick < length) {
                        offset = at + pick;
                        break;
                    }
                    pick -= length;
                }
                // The shift gives a value with exactly one bit set, from 1 to 128 and never 0.
                damaged->damage(offset, static_cast<std::uint8_t>(1u << (random() % 8)));
                try {
                    EXPECT_TRUE(everything() == intact) << name << ": damage at " << offset;
                } catch (const btrfs::btrfs_error& e) {
                    // Unlike in the damage test for single volumes, a refusal is a failure here.
                    // It is recorded without leaving the loop, so the other damages are still
                    // tried.
                    ADD_FAILURE() << name << ": damage at " << offset << " refused: " << e.what();
                }
            }
            // No damage may stay when the next member takes its turn: with two members damaged at
            // once, a profile of two copies could lose both.
            damaged->damage(0, 0);
        }
    }
}

// The generated names keep to letters and digits, as GoogleTest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(fixtures, btrfs_raid,
                         testing::Values(raid_case{"raid0", 2, false}, raid_case{"raid1", 2, true},
                                         raid_case{"raid10", 4, true}, raid_case{"raid1c3", 3, true},
                                         raid_case{"raid1c4", 4, true}, raid_case{"raid1z", 2, true},
                                         raid_case{"raid5", 3, true}, raid_case{"raid6", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
