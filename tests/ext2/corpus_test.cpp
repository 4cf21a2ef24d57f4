// The damaged-image corpus: every image of tests/data/ext2-corpus mounted,
// walked and read through the image backend in both modes, with the outcomes
// expected.tsv gives for it (NAME for classic mode, NAME@modern for modern
// mode). Crashes the fuzz target found stay here as images.
#include <gtest/gtest.h>

#include <string>

#include "disk/image_device_api.h"
#include "tests/ext2/volume_explorer.h"
#include "tests/support/corpus_check.h"
#include "tests/support/test_env.h"

namespace {

std::string corpus_dir() { return test_env::data_dir() + "/ext2-corpus/"; }

TEST(damaged_corpus, every_image_ends_as_expected) {
    // Each image in both modes: NAME in classic mode, NAME@modern in modern mode.
    expect_corpus_outcomes(corpus_dir(), 2 * 21, {"", "@modern"},
                           [](const std::string& path, const std::string& variant) {
                               image_device_api api({path});
                               const program_mode mode = variant.empty() ? program_mode::classic : program_mode::modern;
                               const exploration result = explore_volume(api, {}, mode);
                               EXPECT_EQ(api.open_handle_count(), 0u);
                               return result.summary();
                           });
}

}  // namespace
