// XFS behind the volume interface, mounted through the modern mount list on a
// partition: the same items, bytes and holes as the kernel's read-only mount,
// and its refusals given as the volumes' error.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "tests/support/image_file_bytes.h"
#include "tests/xfs/xfs_helpers.h"
#include "views/file_system_mounts.h"
#include "volume/mounted_volume.h"

namespace {

// Builds a partition over one fixture image. A volume that is refused throws out of the
// constructor, and the tests keep this object alive for as long as they use the volume got from
// its partition.
struct mounted_image {
    explicit mounted_image(const std::string& name, program_mode mode = program_mode::modern) {
        partition_labels labels;
        labels.type = 0x83;
        labels.number = 1;
        part = std::make_unique<partition>(
            labels, std::make_unique<image_file_bytes>(test_env::fixture_file("xfs_images", name)),
            file_system_mounts(mode).factory());
    }
    std::unique_ptr<partition> part;
};

// Splits a listing line at its tabs. An empty field between two tabs is kept, but an empty last
// field is dropped, as getline has nothing left to read; callers check the size before using the
// later fields.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
    return f;
}

TEST(mounted_volume, items_bytes_and_holes_as_the_kernel_mount) {
    mounted_image image("features.img");
    mounted_volume* volume = volume_of(*image.part);
    ASSERT_NE(volume, nullptr);
    volume_facts facts = volume->facts();
    EXPECT_EQ(facts.kind, "xfs");
    EXPECT_EQ(facts.label, "Rocky root");
    EXPECT_EQ(facts.uuid.size(), 36u);
    EXPECT_EQ(facts.size_bytes, 64u << 20);
    EXPECT_GT(facts.free_bytes, 0u);
    EXPECT_TRUE(volume->warnings().empty());

    std::istringstream reference(fixture_text("features.listing"));
    int files = 0;
    for (std::string line; std::getline(reference, line);) {
        std::vector<std::string> f = fields_of(line);
        SCOPED_TRACE(f[0]);
        // Down the path by look-ups, as the console tool finds an ITEM.
        volume_item at = volume->root();
        std::istringstream path(f[0]);
        bool is_folder = false;
        // Each item found is the folder for the next name, so a/b takes two look-ups; value() ends
        // the test when a name is missing.
        for (std::string name; std::getline(path, name, '/');) at = volume->look_up(at.id, name, is_folder).value();
        EXPECT_EQ(std::to_string(at.id.low), f[2]);
        EXPECT_EQ(std::to_string(at.link_count), f[3]);
        EXPECT_EQ(std::to_string(at.size), f[4]);
        char mtime[32];
        std::snprintf(mtime, sizeof mtime, "%lld.%09u", static_cast<long long>(at.mtime.seconds), at.mtime.nanoseconds);
        EXPECT_EQ(mtime, f[5]);
        if (f[1] == "l") {
            EXPECT_EQ(volume->link_target(at.id), f[6]);
        }
        // Files over 1 MiB have had their metadata compared above; their bytes and holes are
        // skipped, and they do not count in files.
        if (f[1] != "f" || at.size > (1u << 20)) continue;
        std::unique_ptr<volume_file> file = volume->open(at.id, block_caching::off);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size()));
        file->read_at(0, bytes.size(), bytes.data());
        char crc[16];
        // crc32_raw carries the raw state: it starts at all ones and is inverted once at the end,
        // as tree_listing does for the same field.
        std::snprintf(crc, sizeof crc, "%08x", ~crc32_raw(~0u, bytes.data(), bytes.size()));
        EXPECT_EQ(crc, f[6]);
        // The holes are what the written ranges leave.
        std::string ranges;
        std::uint64_t position = 0;
        // Each pass writes the data before the next hole, then goes on from that hole's end. In
        // 12288 bytes with a hole from 4096 to 8192, the passes give 0+4096 and 8192+4096. A hole
        // right at position adds nothing.
        while (position < file->size()) {
            byte_run hole = file->next_hole(position, file->size(), 1);
            if (hole.start > position) ranges += (ranges.empty() ? "" : ",") + std::to_string(position) + "+" +
                                                 std::to_string(hole.start - position);
            if (hole.start >= file->size()) break;
            position = hole.end;
        }
        // A file without data has an empty range field, which fields_of drops, so f then has seven
        // entries.
        EXPECT_EQ(ranges, f.size() > 7 ? f[7] : "");
        ++files;
    }
    // Without a minimum, an empty reference would skip the whole loop and pass.
    EXPECT_GT(files, 6000);
}

TEST(mounted_volume, listing_keeps_the_volume_order) {
    mounted_image image("default.img");
    mounted_volume* volume = volume_of(*image.part);
    ASSERT_NE(volume, nullptr);
    bool is_folder = false;
    volume_item forms = volume->look_up(volume->root().id, "forms", is_folder).value();
    volume_item node = volume->look_up(forms.id, "node", is_folder).value();
    std::vector<std::string> names;
    EXPECT_TRUE(volume->list(node.id, [&](const volume_item& child) { names.push_back(child.name); }));
    std::vector<std::string> expected;
    std::istringstream reference(fixture_text("default.listing"));
    // The prefix forms/node/ is 11 characters long, so substr(11) leaves the bare name. Neither
    // side is sorted, which makes the comparison one of order too.
    for (std::string line; std::getline(reference, line);)
        if (line.rfind("forms/node/", 0) == 0) expected.push_back(fields_of(line)[0].substr(11));
    EXPECT_EQ(names, expected);
    // The first child, listed in its turn, must answer false instead of throwing.
    EXPECT_FALSE(volume->list(volume->look_up(node.id, names.front(), is_folder)->id, [](const volume_item&) {}));
}

TEST(mounted_volume, classic_mode_mounts_ext2_alone) {
    // Nothing is called on the object, so the error has to come from mounting.
    EXPECT_THROW(mounted_image("default.img", program_mode::classic), ext2fs::ext2fs_error);
}

TEST(mounted_volume, damage_is_the_volumes_error) {
    mounted_image image("features.img");
    mounted_volume* volume = volume_of(*image.part);
    ASSERT_NE(volume, nullptr);
    // Number 1 falls in the volume's first block, where the superblock lies and no inodes are
    // kept. The mount has succeeded by then; only reading the item throws.
    EXPECT_THROW(volume->read_item(item_id(1)), ext2fs::ext2fs_error);
}

}  // namespace
