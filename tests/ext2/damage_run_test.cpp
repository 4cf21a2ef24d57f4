// A seeded run of one-byte damages over the metadata of mke2fs volumes with
// metadata_csum: each damaged volume, walked and read whole in modern mode,
// either shows exactly what the undamaged one shows or reports an error.
// tools/damage runs the same plans, longer, through the console tool.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ext2/damage_plan.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_explorer.h"
#include "tests/support/test_env.h"

namespace {

std::string images_dir() { return test_env::tmp_dir() + "/checksum_images/"; }

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

exploration explore(const std::vector<std::uint8_t>& image) {
    exploration_limits limits;
    limits.bytes_per_file = 16u << 20;  // every file whole
    memory_device device(image);
    return explore_volume(device, limits, program_mode::modern);
}

struct run_case {
    const char* image;
    std::uint64_t seed;
    std::size_t count;
};

class damage_run_test : public ::testing::TestWithParam<run_case> {};

TEST_P(damage_run_test, each_damage_reads_as_before_or_is_reported) {
    const run_case& c = GetParam();
    const std::vector<std::uint8_t> image = read_file(images_dir() + c.image + ".img");
    const std::vector<metadata_region> regions = metadata_regions(images_dir() + c.image + ".checksums", image);
    ASSERT_FALSE(regions.empty());
    const exploration intact = explore(image);
    ASSERT_EQ(intact.outcome, "clean");
    ASSERT_GT(intact.files_read, 20u);

    const std::size_t count = test_env::full_data_cases() ? c.count : c.count / 8;
    int reported = 0;
    for (const byte_damage& d : plan_damages(regions, image, c.seed, count)) {
        std::vector<std::uint8_t> damaged = image;
        damaged[d.offset] = d.value;
        const exploration result = explore(damaged);
        const std::string where = d.kind + " byte " + std::to_string(d.offset) + " set to " + std::to_string(d.value);
        if (result.outcome == "clean") {
            EXPECT_EQ(result.summary(), intact.summary()) << where;
            EXPECT_EQ(result.digest, intact.digest) << where << ": other content without an error";
        } else {
            ++reported;
            EXPECT_GT(result.outcome.size(), std::string("error: ").size()) << where;
        }
    }
    // Most bytes of checksummed metadata are covered by a checksum.
    EXPECT_GT(reported, static_cast<int>(count / 2));
}

const run_case run_cases[] = {
    {"csum4k", 1, 80},
    {"csum1k", 2, 60},
    {"csum128", 3, 40},
    {"seed", 4, 40},
};

INSTANTIATE_TEST_SUITE_P(volumes, damage_run_test, ::testing::ValuesIn(run_cases),
                         [](const auto& info) { return std::string(info.param.image); });

}  // namespace
