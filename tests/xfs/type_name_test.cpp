// An XFS partition of a GPT disk typed as the window and ls show it: its GPT
// type's name and the kind its mount reports.
#include <gtest/gtest.h>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "tests/support/test_env.h"
#include "views/file_system_mounts.h"

namespace {

TEST(type_name, a_gpt_partition_shows_its_type_and_the_file_system_found) {
    struct row {
        const char* image;
        const char* shown;
    };
    for (const row& r : {row{"gpt-home.img", "Linux home, XFS"}, row{"gpt-linux.img", "Linux filesystem, XFS"}}) {
        SCOPED_TRACE(r.image);
        image_device_api api({test_env::fixture_file("xfs_images", r.image)}, program_mode::modern);
        physical_disk disk(api, file_system_mounts(program_mode::modern).factory(), program_mode::modern);
        ASSERT_TRUE(disk.open(drive_number{0}));
        ASSERT_EQ(disk.partition_count(), 1);
        EXPECT_EQ(disk.partition(0).shown_type(), r.shown);
    }
}

}  // namespace
