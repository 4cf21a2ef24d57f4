// Paths typed into the folder box, followed down volumes mke2fs and debugfs made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "tests/support/test_env.h"
#include "views/file_system_mounts.h"
#include "views/typed_path.h"
#include "volume/mounted_volume.h"

namespace {

// Typed text is first split into names, and the names are then followed from a volume's root one
// folder at a time. The second test mounts each row's image and takes the volume of its first
// partition. It compares three results: the stored names of the folders reached, the name that
// stopped the walk, and whether that name was no folder.
TEST(typed_path, either_separator_splits_and_empty_names_go) {
    using names = std::vector<std::string>;
    EXPECT_EQ(typed_path_names("tree/home/ann"), (names{"tree", "home", "ann"}));
    EXPECT_EQ(typed_path_names("tree\\home\\ann\\"), (names{"tree", "home", "ann"}));
    // Six separators, doubled, mixed and at both ends, still leave two names.
    EXPECT_EQ(typed_path_names("//tree\\/home//"), (names{"tree", "home"}));
    EXPECT_EQ(typed_path_names(""), names{});
}

TEST(typed_path, folders_are_followed_as_the_volume_looks_names_up) {
    struct row {
        const char* fixture;
        const char* image;
        const char* typed;  // below the volume's name
        // Spelled as the volume stores them, so typing "cf/sub" gives "Sub" back; after a stop it
        // holds the folders reached before it.
        std::vector<std::string> stored;
        const char* missing;
        // True when the name in missing exists but is a file, as notes.txt; false when there is no
        // such name.
        bool not_a_folder;
    };
    const row rows[] = {
        {"views_search", "search.img", "home/ann/Documents", {"home", "ann", "Documents"}, "", false},
        {"views_search", "search.img", "home\\ann\\Documents\\", {"home", "ann", "Documents"}, "", false},
        {"views_search", "search.img", "home/ann/Nothing/deeper", {"home", "ann"}, "Nothing", false},
        {"views_search", "search.img", "home/ann/Documents/notes.txt", {"home", "ann", "Documents"}, "notes.txt", true},
        // Byte for byte where the folder is not casefold, without case inside one.
        {"views_search", "search.img", "HOME/ann", {}, "HOME", false},
        {"casefold_volumes", "casefold.img", "cf/sub", {"cf", "Sub"}, "", false},
        {"casefold_volumes", "casefold.img", "CF", {}, "CF", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        image_device_api api({test_env::fixture_file(r.fixture, r.image)}, program_mode::modern);
        physical_disk disk(api, file_system_mounts(program_mode::modern).factory(), program_mode::modern);
        // A failed ASSERT ends the whole test, so the rows after it do not run.
        ASSERT_TRUE(disk.open(drive_number{0}));
        mounted_volume* volume = volume_of(disk.partition(0));
        ASSERT_NE(volume, nullptr);
        const typed_folder found = find_typed_folder(*volume, volume->root().id, typed_path_names(r.typed));
        EXPECT_EQ(found.names, r.stored);
        EXPECT_EQ(found.missing, r.missing);
        EXPECT_EQ(found.not_a_folder, r.not_a_folder);
    }
}

}  // namespace
