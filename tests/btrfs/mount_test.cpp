// Btrfs through the volume interface, as the copy, the views and the console
// tool see it: partitions made from the fixture images and mounted by the
// registration, against what the kernel's read-only mount showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "base/ext2fs_error.h"
#include "btrfs/btrfs_mount.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"
#include "tests/support/image_file_bytes.h"
#include "tests/btrfs/volume_listing.h"
#include "tests/support/test_env.h"
#include "volume/mounted_volume.h"

namespace {

// The partition takes ownership of the image's bytes. Tests that mount several members give each
// its own drive number, as if they were separate disks.
std::unique_ptr<partition> partition_of(const std::string& path, const file_system_factory& mount, std::uint32_t drive = 0) {
    partition_labels labels;
    labels.type = 0x83;
    labels.number = 1;
    labels.drive = drive_number{drive};
    return std::make_unique<partition>(labels, std::make_unique<image_file_bytes>(path), mount);
}

std::string image(const std::string& fixture, const std::string& name) { return test_env::fixture_file(fixture, name); }

// look_up sets is_folder for the folder searched, not for the item found, so it must be true even
// when the child is a file. A missing name throws, since a helper that returns a value cannot use
// ASSERT, and that ends the test.
volume_item child(mounted_volume& volume, item_id folder, const std::string& name) {
    bool is_folder = false;
    auto found = volume.look_up(folder, name, is_folder);
    EXPECT_TRUE(is_folder);
    if (!found) throw std::runtime_error("no " + name);
    return *found;
}

TEST(btrfs_mount, lists_looks_up_and_reads_as_the_kernel_shows_it) {
    auto registration = btrfs_registration();
    auto part = partition_of(image("btrfs_images", "zstd.img"), registration.mount);
    ASSERT_TRUE(registration.recognizes(*part));
    mounted_volume* volume = volume_of(*part);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->facts().kind, "btrfs");
    EXPECT_EQ(volume->facts().label, "zstd");
    // As `btrfs subvolume get-default` on the mount: "ID 258 gen 9 top level 256 path home/nested".
    std::istringstream told(file_text(image("btrfs_images", "zstd.default")));
    // Read word by word: "ID", then "258", then everything up to "path", whose next word is
    // "home/nested". The expected fact is then "home/nested (ID 258)".
    std::string id_word, id, word, path;
    told >> id_word >> id;
    while (told >> word)
        if (word == "path") told >> path;
    EXPECT_EQ(volume->facts().default_subvolume, path + " (ID " + id + ")");
    // The default subvolume is told, and nothing is short of Linux.
    ASSERT_EQ(volume->warnings().size(), 1u);
    EXPECT_NE(volume->warnings()[0].find("home/nested"), std::string::npos);
    EXPECT_FALSE(volume->read_short_of_linux());

    std::vector<std::string> names;
    volume_item root = volume->root();
    EXPECT_EQ(root.kind, item_kind::directory);
    EXPECT_TRUE(volume->list(root.id, [&](const volume_item& item) { names.push_back(item.name); }));
    std::string manifest = file_text(image("btrfs_images", "zstd.manifest")), expected;
    // Each manifest line begins with a path that ends at the first tab. Paths without a slash lie
    // in the root: "sub" is taken, "sub/link" is not. The loop counts on the last line ending in a
    // newline, which brings `at` to the manifest's size.
    for (std::size_t at = 0; at < manifest.size(); at = manifest.find('\n', at) + 1) {
        std::string path = manifest.substr(at, manifest.find('\t', at) - at);
        if (path.find('/') == std::string::npos) expected += path + "\n";
    }
    // Joined into one text, so the order of the names is checked too and a failure shows the lines
    // that differ.
    std::string listed;
    for (const std::string& name : names) listed += name + "\n";
    EXPECT_EQ(listed, expected);

    // A file only the snapshot keeps, read in pieces from two threads.
    volume_item snapshot = child(*volume, root.id, "home-snapshot");
    EXPECT_EQ(snapshot.kind, item_kind::directory);
    volume_item notes = child(*volume, snapshot.id, "notes");
    EXPECT_TRUE(notes.crtime);
    auto file = volume->open(notes.id, block_caching::off);
    std::string bytes(file->size(), '\0');
    // Both threads use the one file object but write to separate halves of the buffer. With an odd
    // size the second half is the longer: 5 bytes split into 2 and 3.
    std::thread other([&] { file->read_at(0, bytes.size() / 2, bytes.data()); });
    file->read_at(bytes.size() / 2, bytes.size() - bytes.size() / 2, bytes.data() + bytes.size() / 2);
    // The buffer may be compared only after the join, as the other thread writes to it until then.
    other.join();
    // Cut down to this file's manifest line, whose last tab-separated field names the file under
    // zstd.ref that holds the expected bytes.
    std::string ref = manifest.substr(manifest.find("home-snapshot/notes\t"));
    ref = ref.substr(0, ref.find('\n'));
    EXPECT_TRUE(bytes == file_text(image("btrfs_images", "zstd.ref/" + ref.substr(ref.rfind('\t') + 1))));

    volume_item holes = child(*volume, root.id, "holes");
    auto sparse = volume->open(holes.id, block_caching::off);
    EXPECT_TRUE(sparse->may_have_holes());
    // The runs hold a start and an end. The second search begins where the first hole ends, at the
    // data block, and must step over its 4096 bytes to the hole behind it.
    EXPECT_EQ(sparse->next_hole(0, holes.size, 65536), (byte_run{0, 3u << 20}));
    EXPECT_EQ(sparse->next_hole(3u << 20, holes.size, 65536), (byte_run{(3u << 20) + 4096, 4u << 20}));

    volume_item sub = child(*volume, root.id, "sub");
    // The target comes back as the link stores it, relative to the link's folder and not resolved.
    EXPECT_EQ(volume->link_target(child(*volume, sub.id, "link").id), "../hello");
    EXPECT_EQ(volume->read_item(notes.id).size, notes.size);
}

TEST(btrfs_mount, a_log_left_in_place_reads_short_of_linux) {
    auto registration = btrfs_registration();
    auto part = partition_of(image("btrfs_images", "log.img"), registration.mount);
    ASSERT_TRUE(volume_of(*part));
    // Linux replays such a log when it mounts the volume for writing, so what is read without it
    // can lack the last synced changes.
    EXPECT_TRUE(volume_of(*part)->read_short_of_linux());
    EXPECT_EQ(volume_of(*part)->facts().default_subvolume, "top level (ID 5)");
}

TEST(btrfs_mount, a_volume_of_two_devices_is_shown_once_and_read_from_both) {
    auto registration = btrfs_registration();
    // All three members are mounted through the same registration, and the first one given becomes
    // the volume that is shown.
    auto first = partition_of(image("btrfs_raid_images", "raid1c3.1.img"), registration.mount, 0);
    auto second = partition_of(image("btrfs_raid_images", "raid1c3.2.img"), registration.mount, 1);
    auto third = partition_of(image("btrfs_raid_images", "raid1c3.3.img"), registration.mount, 2);
    ASSERT_TRUE(volume_of(*first));
    EXPECT_FALSE(volume_of(*second));
    // The second member still has a file system object, one that only carries the reason for the
    // refusal; volume_of gives null for it.
    auto* refused = dynamic_cast<const refused_file_system*>(second->fs());
    ASSERT_TRUE(refused);
    EXPECT_NE(std::string(refused->reason().what()).find("device 2 of the volume raid1c3"), std::string::npos);
    // A member that was not found would be named in a warning, so none here means that all three
    // were joined.
    EXPECT_TRUE(volume_of(*first)->warnings().empty());
    volume_item striped = child(*volume_of(*first), volume_of(*first)->root().id, "striped");
    EXPECT_EQ(striped.size, 3000000u);
}

TEST(btrfs_mount, a_damaged_data_block_is_an_error_of_the_volume_family) {
    auto registration = btrfs_registration();
    auto bytes = std::make_unique<image_file_bytes>(image("btrfs_images", "single.img"));
    // Kept before the move, as the partition owns the bytes afterwards; the pointer is good as
    // long as `part` lives.
    image_file_bytes* device = bytes.get();
    partition_labels labels;
    labels.type = 0x83;
    labels.number = 1;
    partition part(labels, std::move(bytes), registration.mount);
    mounted_volume* volume = volume_of(part);
    ASSERT_TRUE(volume);
    volume_item big = child(*volume, volume->root().id, "big");
    auto file = volume->open(big.id, block_caching::off);
    std::string data(big.size, '\0');
    // Forgets the reads made by mounting and lookup, so that the search below sees only those of
    // the file.
    device->reads.clear();
    file->read_at(0, data.size(), data.data());
    ASSERT_FALSE(device->reads.empty());
    // The longest read is the file's data; the blocks of its trees are cached by now.
    auto [offset, length] = *std::max_element(device->reads.begin(), device->reads.end(),
                                              [](auto& a, auto& b) { return a.second < b.second; });
    // The middle of the longest read is well inside the data. Block caching is off, so the second
    // read goes to the device again and meets the damage, which must surface as ext2fs_error or a
    // type derived from it.
    device->damage(offset + length / 2, 0x20);
    EXPECT_THROW(file->read_at(0, data.size(), data.data()), ext2fs::ext2fs_error);
}

}  // namespace
