// ext2 through the volume interface alone, against what debugfs says of the
// same mke2fs images: the tree with its ids, kinds, sizes and times, look-ups,
// contents read from several threads at once, holes, links and the facts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "disk/partition.h"
#include "tests/ext2/debugfs_reference.h"
#include "tests/support/test_env.h"
#include "volume/mounted_volume.h"

namespace {

// Mounts an image and checks what the volume interface returns against reference files beside it:
// a listing, a table of inode facts and a dump of each compared file named by inode number. Every
// test first flattens the mounted tree with walk, then finds items in it by folder and name and
// passes their ids back to the volume. The expected order, paths and modes come from the listing,
// so walk has to build its lines in exactly that form. The fixture holds the mounted image for as
// long as a test uses the volume.
std::string images_dir() { return test_env::tmp_dir() + "/ext4_images/"; }

struct interface_child {
    std::string line;  // dir TAB name TAB inode TAB mode, as list_tree has it
    std::string dir;
    volume_item item;
};

// Depth first: a folder's own line goes out before those of its children, and the listing test
// compares by index, so this order matters. Children are gathered before descending, which keeps
// one list call from running inside another's callback. ASSERT_TRUE needs a void function, hence
// the out parameter; a failed listing ends this call alone and leaves the tree short.
void walk(mounted_volume& volume, const volume_item& folder, const std::string& path,
          std::vector<interface_child>& out) {
    std::vector<volume_item> children;
    ASSERT_TRUE(volume.list(folder.id, [&](const volume_item& c) { children.push_back(c); }));
    for (const volume_item& c : children) {
        // Six octal digits with leading zeros, so a folder of mode 040755 gives "040755" and a
        // file gives "100644"; the buffer leaves room for the terminator.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%06o", static_cast<unsigned>(c.mode));
        out.push_back({path + "\t" + c.name + "\t" + std::to_string(c.id.low) + "\t" + mode, path, c});
        if (c.kind == item_kind::directory) walk(volume, c, path == "/" ? "/" + c.name : path + "/" + c.name, out);
    }
}

std::vector<interface_child> walk(mounted_volume& volume) {
    std::vector<interface_child> out;
    walk(volume, volume.root(), "/", out);
    return out;
}

// The pointer leads into tree, so it holds only while that vector lives unchanged. A name that is
// not there gives null.
const volume_item* named(const std::vector<interface_child>& tree, const std::string& dir, const std::string& name) {
    for (const interface_child& c : tree)
        if (c.dir == dir && c.item.name == name) return &c.item;
    return nullptr;
}

// EXPECT_TRUE because a function returning a value cannot use ASSERT; a missing dump fails the
// test but still returns an empty string.
std::string dump_of(const std::string& base, const volume_item& item) {
    std::ifstream in(base + ".dump/" + std::to_string(item.id.low), std::ios::binary);
    EXPECT_TRUE(in) << item.name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ext2_as_volume : public ::testing::TestWithParam<const char*> {
protected:
    // Members are built in this order: image needs base, and volume refers into image's disk, so
    // they cannot be rearranged.
    std::string base = images_dir() + GetParam();
    opened_image image{base + ".img", program_mode::modern};
    mounted_volume& volume = *volume_of(image.disk.partition(0));
};

TEST_P(ext2_as_volume, the_tree_lists_with_the_kinds_sizes_and_times_debugfs_gives) {
    const std::vector<interface_child> ours = walk(volume);
    const std::vector<std::string> theirs = listing_lines(base + ".listing");
    // Equal counts are required first, since the loop below indexes both lists with one counter.
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i].line, theirs[i]) << "entry " << i;

    // Keyed by inode number, so two hard links to one inode are checked against the same row.
    std::map<std::uint64_t, std::vector<std::string>> facts;
    for (const auto& row : read_tsv(base + ".inodes")) facts[std::stoull(row.at(0))] = row;
    for (const interface_child& c : ours) {
        SCOPED_TRACE(c.line);
        const auto& f = facts.at(c.item.id.low);
        EXPECT_EQ(c.item.id.high, 0u);
        EXPECT_EQ(c.item.kind, kind_of_debugfs_type(f.at(1)));
        EXPECT_EQ(c.item.size, std::stoull(f.at(2)));
        EXPECT_EQ(c.item.atime.seconds, std::stoll(f.at(3)));
        EXPECT_EQ(c.item.ctime.seconds, std::stoll(f.at(4)));
        EXPECT_EQ(c.item.mtime.seconds, std::stoll(f.at(5)));
        EXPECT_EQ(c.item.attributes, std::stoul(f.at(6), nullptr, 16));
        // The field on disk has 30 bits and could hold up to 1073741823, more than a second's
        // worth.
        EXPECT_LT(c.item.mtime.nanoseconds, 1000000000u);
        EXPECT_TRUE(c.item.crtime.has_value()) << "256-byte inodes record the creation time";
        EXPECT_GE(c.item.link_count, 1u);
    }
    const volume_item* hard = named(ours, "/sub", "hard link");
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->link_count, 2u);
    EXPECT_EQ(hard->id, named(ours, "/", "size_100")->id);

    // Read again by id, an item is the one listed but for its name.
    for (const char* name : {"huge", "long link", "dates"}) {
        // An inode does not hold its own name, so the name comes back empty and is filled in
        // before the whole items are compared.
        volume_item again = volume.read_item(named(ours, "/", name)->id);
        EXPECT_EQ(again.name, "");
        again.name = name;
        EXPECT_EQ(again, *named(ours, "/", name)) << name;
    }
}

TEST_P(ext2_as_volume, names_are_looked_up_to_the_item_the_listing_gives) {
    const std::vector<interface_child> tree = walk(volume);
    // The root is nobody's child in the walk, so it is put in by hand; the other keys are joined
    // just as walk joins its paths, or at() would throw.
    std::map<std::string, volume_item> folders{{"/", volume.root()}};
    for (const interface_child& c : tree)
        if (c.item.kind == item_kind::directory)
            folders[c.dir == "/" ? "/" + c.item.name : c.dir + "/" + c.item.name] = c.item;
    int looked_up = 0;
    for (const interface_child& c : tree) {
        // Every name but those of the big hashed folder, whose walk each look-up repeats.
        if (c.dir == "/many" && c.item.name.back() != '7') continue;
        // Starts false so that the true expected below must come from look_up.
        bool is_folder = false;
        const auto found = volume.look_up(folders.at(c.dir).id, c.item.name, is_folder);
        EXPECT_TRUE(is_folder);
        ASSERT_TRUE(found) << c.line;
        EXPECT_EQ(found->id, c.item.id) << c.line;
        ++looked_up;
    }
    // Keeps the loop from passing on a tree that came out nearly empty.
    EXPECT_GT(looked_up, 500);
    bool is_folder = true;
    EXPECT_FALSE(volume.look_up(volume.root().id, "no such name", is_folder));
    EXPECT_TRUE(is_folder);
    // An empty result has two meanings, told apart by is_folder: true when the folder lacks the
    // name, false when the id is not a folder.
    EXPECT_FALSE(volume.look_up(named(tree, "/", "size_1")->id, "x", is_folder));
    EXPECT_FALSE(is_folder) << "a file is no folder";
}

TEST_P(ext2_as_volume, files_read_from_four_threads_at_once_as_their_dumps) {
    const std::vector<interface_child> tree = walk(volume);
    for (const char* name : {"fragmented", "size_49153", "size_307217", "size_60", "prealloc"}) {
        SCOPED_TRACE(name);
        const volume_item* item = named(tree, "/", name);
        ASSERT_NE(item, nullptr);
        const std::string expected = dump_of(base, *item);
        const auto file = volume.open(item->id, block_caching::off);
        ASSERT_EQ(file->size(), expected.size());
        // Sized before the threads start and filled with 'x', so bytes a read leaves untouched do
        // not pass for the zeros of a hole.
        std::string ours(expected.size(), 'x');
        // Each thread reads every fourth piece of 1000 bytes.
        std::vector<std::thread> readers;
        // The pieces never overlap, so the threads write without a lock. With 49153 bytes, thread
        // 1 takes 1000, 5000 and so on up to 49000, where 153 bytes remain; with 60 bytes only
        // thread 0 reads.
        for (std::uint64_t t = 0; t < 4; ++t)
            readers.emplace_back([&, t] {
                for (std::uint64_t at = t * 1000; at < ours.size(); at += 4000)
                    file->read_at(at, std::min<std::uint64_t>(1000, ours.size() - at), ours.data() + at);
            });
        for (auto& reader : readers) reader.join();
        EXPECT_TRUE(ours == expected);
    }
}

TEST_P(ext2_as_volume, holes_are_told_where_the_data_leaves_them) {
    const std::vector<interface_child> tree = walk(volume);
    const auto fragmented = volume.open(named(tree, "/", "fragmented")->id, block_caching::off);
    EXPECT_TRUE(fragmented->may_have_holes());
    // One block of data every 8 KiB: the first hole starts after the first block.
    const byte_run first = fragmented->next_hole(0, fragmented->size(), 4096);
    EXPECT_EQ(first.start, 4096u);
    EXPECT_EQ(first.end, 8192u);
    // The last argument is the shortest hole wanted: the 4096-byte holes do not reach 1 MiB, and
    // finding none is told as an empty run at the end of the file.
    const byte_run none = fragmented->next_hole(0, fragmented->size(), 1 << 20);
    EXPECT_EQ(none, (byte_run{fragmented->size(), fragmented->size()}));
    EXPECT_FALSE(volume.open(named(tree, "/", "size_49153")->id, block_caching::off)->may_have_holes());
}

TEST_P(ext2_as_volume, links_facts_and_warnings) {
    const std::vector<interface_child> tree = walk(volume);
    // Ten times 22 characters make 220, more than the 60 bytes of an inode's block map, where a
    // short target fits.
    std::string long_target;
    for (int i = 0; i < 10; ++i) long_target += "a/long/symlink/target/";
    EXPECT_EQ(volume.link_target(named(tree, "/", "short link")->id), "size_1");
    EXPECT_EQ(volume.link_target(named(tree, "/", "long link")->id), long_target);

    const volume_facts facts = volume.facts();
    EXPECT_EQ(facts.kind, "ext4");
    EXPECT_EQ(facts.block_size, 4096u);
    // 6442450944 bytes, or 1572864 blocks of 4096, which does not fit in 32 bits.
    EXPECT_EQ(facts.size_bytes, 6ull << 30);
    EXPECT_GT(facts.free_bytes, 0u);
    EXPECT_LT(facts.free_bytes, facts.size_bytes);
    EXPECT_EQ(facts.uuid.size(), 36u);
    EXPECT_EQ(facts.verified, (std::vector<std::string>{"group descriptor checksums", "metadata checksums"}));
    EXPECT_TRUE(volume.warnings().empty());
}

// The parameter is both the image's base name and the suffix of the test name, so it must keep to
// characters gtest allows there.
INSTANTIATE_TEST_SUITE_P(mke2fs, ext2_as_volume, ::testing::Values("defaults", "inline"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
