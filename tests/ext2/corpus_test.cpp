// The damaged-image corpus: every image of tests/data/ext2-corpus mounted,
// walked and read through the image backend in both modes, with the outcomes
// expected.tsv gives for it (NAME for classic mode, NAME@modern for modern
// mode). Crashes the fuzz target found stay here as images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "disk/image_device_api.h"
#include "tests/ext2/volume_explorer.h"
#include "tests/support/test_env.h"

namespace {

std::string corpus_dir() { return test_env::data_dir() + "/ext2-corpus/"; }

// image name -> expected summary
std::map<std::string, std::string> expected_outcomes() {
    std::map<std::string, std::string> expected;
    std::ifstream in(corpus_dir() + "expected.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab != std::string::npos) expected[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return expected;
}

TEST(damaged_corpus, every_image_ends_as_expected) {
    const auto expected = expected_outcomes();
    ASSERT_GT(expected.size(), 20u) << "expected.tsv in " << corpus_dir();
    int images = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(corpus_dir()))) {
        if (file.path().extension() != ".img") continue;
        ++images;
        const std::string name = file.path().stem().string();
        for (program_mode mode : {program_mode::classic, program_mode::modern}) {
            const std::string key = mode == program_mode::modern ? name + "@modern" : name;
            SCOPED_TRACE(key);
            image_device_api api({test_env::native_path(file.path().string())});
            const exploration result = explore_volume(api, {}, mode);
            const auto row = expected.find(key);
            if (row == expected.end()) {
                ADD_FAILURE() << "no row in expected.tsv; got:\n" << key << "\t" << result.summary();
                continue;
            }
            EXPECT_EQ(result.summary(), row->second);
            EXPECT_EQ(api.open_handle_count(), 0u);
        }
    }
    EXPECT_EQ(2 * images, static_cast<int>(expected.size())) << "rows without an image";
}

}  // namespace
