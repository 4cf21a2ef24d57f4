// The damaged-image corpus: every image of tests/data/ext2-corpus mounted,
// walked and read through the image backend, with the outcome expected.tsv
// gives for it. Crashes the fuzz target found stay here as images.
#include <gtest/gtest.h>

#include <string>

#include "disk/image_device_api.h"
#include "tests/ext2/volume_explorer.h"
#include "tests/support/corpus_check.h"
#include "tests/support/test_env.h"

namespace {

std::string corpus_dir() { return test_env::data_dir() + "/ext2-corpus/"; }

TEST(damaged_corpus, every_image_ends_as_expected) {
    expect_corpus_outcomes(corpus_dir(), 21, [](const std::string& path) {
        image_device_api api({path});
        const exploration result = explore_volume(api);
        EXPECT_EQ(api.open_handle_count(), 0u);
        return result.summary();
    });
}

}  // namespace
