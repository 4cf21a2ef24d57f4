// The in-memory file system: nodes by number, their items named by the folders.
#include "tests/cli/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/ext2fs_error.h"
#include "disk/partition.h"

namespace {

// Holds a reference to the volume's node, not a copy, so the memory_volume that opened it must
// outlive it.
class memory_file final : public volume_file {
public:
    explicit memory_file(const memory_node& node) : node_(node) {}

    std::uint64_t size() const noexcept override { return node_.data.size(); }
    void read_at(std::uint64_t position, std::uint64_t count, void* destination) override {
        // Subtracting instead of adding position and count keeps a huge count from wrapping, and
        // the first test keeps the subtraction itself in range. With 300 bytes, position 200 and
        // count 101 throw as 101 > 100; position 300 with count 0 passes.
        if (position > size() || count > size() - position) throw ext2fs::ext2fs_error("Read past the end");
        std::memcpy(destination, node_.data.data() + position, static_cast<std::size_t>(count));
    }
    bool may_have_holes() const override { return !node_.holes.empty(); }
    byte_run next_hole(std::uint64_t position, std::uint64_t start_limit, std::uint64_t min_bytes) override {
        for (const byte_run& hole : node_.holes) {
            const std::uint64_t start = std::max(hole.start, position);
            // Stopping here relies on the holes being in ascending order. Only the start is
            // bounded by start_limit; the hole returned may end beyond it.
            if (start >= start_limit) break;
            // For the sample's hole from 4096 to 1044480, position 0 gives {4096, 1044480} and
            // position 8192 gives {8192, 1044480}. The first comparison rules out a hole that ends
            // before position, whose length would make no sense.
            if (hole.end > start && hole.end - start >= min_bytes) return {start, hole.end};
        }
        return {start_limit, start_limit};
    }

private:
    const memory_node& node_;
};

volume_item item(std::uint64_t number, item_kind kind, std::uint32_t mode, std::uint64_t size, std::int64_t mtime) {
    volume_item i;
    i.id = {memory_volume::subvolume, number};
    i.kind = kind;
    i.mode = mode;
    i.size = size;
    i.mtime = {mtime, 123456789};
    i.atime = i.ctime = i.mtime;
    i.crtime = i.mtime;
    i.link_count = 1;
    return i;
}

// Byte i is (i * 13 + seed) modulo 256, so seed 1 starts 1, 14, 27. Different seeds give different
// bytes at the same offset, which shows up data taken from the wrong file or the wrong end of one.
std::string pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + seed) & 0xFF);
    return bytes;
}

}  // namespace

memory_volume::memory_volume(partition& owner, std::map<std::uint64_t, memory_node> nodes)
    : mounted_volume(owner), nodes_(std::move(nodes)) {
    block_size_ = 4096;
}

const memory_node& memory_volume::node(item_id id) const {
    // An id whose high half is not this subvolume counts as absent, even if its low half is a
    // known number.
    const auto found = id.high == subvolume ? nodes_.find(id.low) : nodes_.end();
    if (found == nodes_.end()) throw ext2fs::ext2fs_error("No item " + std::to_string(id.low));
    return found->second;
}

volume_item memory_volume::read_item(item_id id) {
    volume_item found = node(id).item;
    // The name belongs to the folder's entry, so an item read by its id has none; list passes it
    // on.
    found.name.clear();
    return found;
}

bool memory_volume::list(item_id folder, const std::function<void(const volume_item&)>& child,
                         const std::function<bool()>& keep_going) {
    const memory_node& listed = node(folder);
    // False means "not a folder". An empty folder, or a walk that keep_going stopped, still gives
    // true.
    if (listed.item.kind != item_kind::directory) return false;
    for (std::uint64_t number : listed.children) {
        // The default keep_going is an empty function, which must be tested before it is called.
        if (keep_going && !keep_going()) break;
        child(nodes_.at(number).item);
    }
    return true;
}

std::optional<volume_item> memory_volume::look_up(item_id folder, const std::string& name, bool& is_folder) {
    std::optional<volume_item> found;
    is_folder = list(folder, [&](const volume_item& child) {
        // Names compare byte for byte, so one that is not UTF-8 is found too. The first match
        // stays, and list's result tells a missing name from a parent that is no folder.
        if (!found && child.name == name) found = child;
    });
    return found;
}

std::unique_ptr<volume_file> memory_volume::open(item_id file, block_caching) {
    return std::make_unique<memory_file>(node(file));
}

std::string memory_volume::link_target(item_id link) { return node(link).target; }

volume_facts memory_volume::facts() const {
    return {"memfs", "in memory", "00000000-0000-0000-0000-000000000005", 4096, 1 << 20, 1 << 19, {}};
}

std::map<std::uint64_t, memory_node> sample_memory_tree() {
    std::map<std::uint64_t, memory_node> nodes;
    // Parent 0 means none, as for the root. Children keep the order of these calls, which is the
    // order list gives. The returned pointer stays valid through later additions because a
    // std::map does not move its elements.
    const auto add = [&](std::uint64_t number, volume_item i, std::string name, std::uint64_t parent) {
        i.name = std::move(name);
        nodes[number].item = std::move(i);
        if (parent) nodes[parent].children.push_back(number);
        return &nodes[number];
    };
    add(256, item(256, item_kind::directory, 040755, 0, 1700000000), "", 0);
    add(257, item(257, item_kind::regular_file, 0100644, 5000, 1600000000), "notes.txt", 256)->data = pattern(5000, 1);
    // 1 MiB of zeros with data in its first and last 4 KiB.
    memory_node* sparse = add(258, item(258, item_kind::regular_file, 0100600, 1 << 20, 1650000000), "sparse.bin", 256);
    // memory_file takes its size from data, so data must be as long as the size given in the item.
    sparse->data = std::string(1 << 20, '\0');
    sparse->data.replace(0, 4096, pattern(4096, 2));
    sparse->data.replace((1 << 20) - 4096, 4096, pattern(4096, 3));
    sparse->holes = {{4096, (1 << 20) - 4096}};
    add(259, item(259, item_kind::link, 0120777, 16, 1650000000), "to notes", 256)->target = "docs/../notes.txt";
    add(260, item(260, item_kind::directory, 040700, 0, 1690000000), "docs", 256);
    add(261, item(261, item_kind::regular_file, 0100444, 300, 1680000000), "readme", 260)->data = pattern(300, 4);
    add(262, item(262, item_kind::regular_file, 0100644, 7, 1680000000), "latin\xfc", 260)->data = "latin-1";
    return nodes;
}

file_system_registration memory_file_system_registration() {
    return {"memfs",
            [](partition& owner) {
                char head[512] = {};
                // The length leaves out the literal's closing zero, so whatever follows the magic
                // on the partition does not matter. A failed read means "not recognised".
                return owner.read(0, head, sizeof head) &&
                       std::memcmp(head, memory_file_system_magic, sizeof memory_file_system_magic - 1) == 0;
            },
            [](partition& owner) -> std::unique_ptr<file_system> {
                return std::make_unique<memory_volume>(owner, sample_memory_tree());
            }};
}

std::vector<std::uint8_t> memory_file_system_image() {
    std::vector<std::uint8_t> image(1 << 20, 0);
    std::memcpy(image.data(), memory_file_system_magic, sizeof memory_file_system_magic - 1);
    return image;
}
