/*
 * Adapts a Btrfs reader to the interface the rest of the program browses volumes through. An
 * item's id carries its subvolume in the high half and its inode in the low half, so a call goes
 * straight from an id to the inode. Calls reach the reader through volume(), which opens it once
 * under a lock. Browsing calls run inside translated(), so a Btrfs failure leaves as the common
 * volume error. facts() and warnings() swallow failures instead and return what they have.
 */
#include "btrfs/btrfs_mounted_volume.h"

#include <algorithm>

#include "base/ext2fs_error.h"
#include "btrfs/btrfs_error.h"
#include "btrfs/btrfs_file.h"
#include "disk/partition.h"

namespace {

using btrfs::inode_ref;

inode_ref ref_of(item_id id) { return {id.high, id.low}; }
item_id id_of(inode_ref ref) { return {ref.tree, ref.inode}; }
item_time time_of(const btrfs::timestamp& t) { return {t.seconds, t.nanoseconds}; }

// The rest of the program knows one family of volume errors.
template <typename Action>
auto translated(Action&& action) -> decltype(action()) {
    // Only btrfs_error is turned into the common error, and only its message survives; anything
    // else, such as std::bad_alloc, passes through unchanged.
    try {
        return action();
    } catch (const btrfs::btrfs_error& failure) {
        throw ext2fs::ext2fs_error(failure.what());
    }
}

class btrfs_volume_file final : public volume_file {
public:
    explicit btrfs_volume_file(std::unique_ptr<btrfs::btrfs_file> file) : file_(std::move(file)) {}

    std::uint64_t size() const noexcept override { return file_->size(); }
    void read_at(std::uint64_t position, std::uint64_t count, void* destination) override {
        translated([&] { file_->read(position, destination, count); });
    }
    bool may_have_holes() const override { return !file_->holes().empty(); }
    byte_run next_hole(std::uint64_t position, std::uint64_t start_limit, std::uint64_t min_bytes) override {
        // The early break needs the holes in ascending order. With a hole from 4096 to 20480 and
        // position 8192, the run returned is 8192 to 20480; its end may lie past start_limit,
        // which bounds only the start. An empty run at start_limit means none was found.
        for (auto [start, end] : file_->holes()) {
            start = std::max(start, position);
            if (start >= start_limit) break;
            if (end > start && end - start >= min_bytes) return {start, end};
        }
        return {start_limit, start_limit};
    }

private:
    std::unique_ptr<btrfs::btrfs_file> file_;
};

}  // namespace

btrfs_mounted_volume::btrfs_mounted_volume(partition& owner, std::shared_ptr<btrfs_members> members,
                                           btrfs::superblock super)
    : mounted_volume(owner), members_(std::move(members)), super_(std::move(super)) {
    block_size_ = super_.sectorsize;
    // Opening here makes a damaged single-device volume fail in the constructor; a larger one
    // waits, and its errors come from the first call that needs it.
    if (super_.num_devices == 1) volume();
}

btrfs::btrfs_volume& btrfs_mounted_volume::volume() const {
    // The lock is held through the whole opening, so two threads cannot both open the volume. If
    // opening throws, volume_ stays empty and the next call tries again, which is why devices_ is
    // cleared first.
    std::lock_guard lock(open_mutex_);
    if (volume_) return *volume_;
    std::vector<partition_bytes*> given;
    devices_.clear();
    std::vector<partition*> found{&owner_};
    if (super_.num_devices > 1) found = members_->of(super_.fsid);
    for (partition* p : found) {
        // Held by pointer, so the addresses put in given stay valid as devices_ grows.
        devices_.push_back(std::make_unique<partition_source>(*p));
        given.push_back(devices_.back().get());
    }
    volume_ = translated([&] { return std::make_unique<btrfs::btrfs_volume>(given); });
    return *volume_;
}

btrfs_mounted_volume::~btrfs_mounted_volume() = default;

volume_item btrfs_mounted_volume::item_of(inode_ref ref, std::string name) const {
    btrfs::inode_info info = volume().stat(ref);
    volume_item item;
    item.id = id_of(ref);
    item.mode = info.mode;
    item.kind = kind_from_mode(info.mode);
    item.uid = info.uid;
    item.gid = info.gid;
    item.size = info.size;
    item.atime = time_of(info.atime);
    item.mtime = time_of(info.mtime);
    item.ctime = time_of(info.ctime);
    // An all-zero creation time counts as not recorded, so crtime is not set from it.
    if (info.otime.seconds != 0 || info.otime.nanoseconds != 0) item.crtime = time_of(info.otime);
    item.link_count = info.nlink;
    item.name = std::move(name);
    return item;
}

bool btrfs_mounted_volume::is_folder(inode_ref ref) const {
    return (volume().stat(ref).mode & 0170000) == 0040000;
}

volume_item btrfs_mounted_volume::root() {
    return translated([&] { return item_of(volume().root(), ""); });
}

volume_item btrfs_mounted_volume::read_item(item_id id) {
    return translated([&] { return item_of(ref_of(id), ""); });
}

bool btrfs_mounted_volume::list(item_id folder, const std::function<void(const volume_item&)>& child,
                                const std::function<bool()>& keep_going) {
    return translated([&] {
        if (!is_folder(ref_of(folder))) return false;
        // The reader gathers the whole folder before the first child is reported, so stopping
        // early saves only the inode reads. A stop still returns true; false means the item is no
        // folder.
        for (btrfs::dir_entry& entry : volume().list(ref_of(folder))) {
            if (keep_going && !keep_going()) break;
            volume_item item = item_of(entry.target, std::move(entry.name));
            item.stray_dot = item.name == "." || item.name == "..";
            child(item);
        }
        return true;
    });
}

std::optional<volume_item> btrfs_mounted_volume::look_up(item_id folder, const std::string& name, bool& folder_is_one) {
    return translated([&]() -> std::optional<volume_item> {
        // Set before any return, so the caller can tell a missing name from an item that is no
        // folder.
        folder_is_one = is_folder(ref_of(folder));
        if (!folder_is_one) return std::nullopt;
        auto entry = volume().lookup(ref_of(folder), name);
        if (!entry) return std::nullopt;
        return item_of(entry->target, entry->name);
    });
}

std::unique_ptr<volume_file> btrfs_mounted_volume::open(item_id file, block_caching) {
    return translated([&]() -> std::unique_ptr<volume_file> {
        return std::make_unique<btrfs_volume_file>(volume().open_file(ref_of(file)));
    });
}

std::string btrfs_mounted_volume::link_target(item_id link) {
    return translated([&] { return volume().read_link(ref_of(link)); });
}

volume_facts btrfs_mounted_volume::facts() const {
    const btrfs::superblock& s = super_;
    volume_facts facts;
    facts.kind = "btrfs";
    facts.label = s.label;
    facts.uuid = btrfs::uuid_text(s.fsid);
    facts.block_size = s.sectorsize;
    facts.size_bytes = s.total_bytes;
    // The comparison keeps the unsigned difference from wrapping when the used bytes exceed the
    // total.
    facts.free_bytes = s.total_bytes > s.bytes_used ? s.total_bytes - s.bytes_used : 0;
    facts.verified = {"metadata checksums (" + btrfs::checksum_name(s.csum) + ")",
                      "data checksums (" + btrfs::checksum_name(s.csum) + ")"};
    try {
        const std::uint64_t chosen = volume().default_subvolume();
        facts.default_subvolume =
            (chosen == btrfs::tree_id::top_subvolume ? std::string("top level") : volume().subvolume_path(chosen)) +
            " (ID " + std::to_string(chosen) + ")";
    } catch (const std::exception&) {
        // a root tree that cannot be read says so where it is read
    }
    return facts;
}

std::vector<std::string> btrfs_mounted_volume::warnings() const {
    std::vector<std::string> all;
    try {
        // Copied before the default subvolume is looked up: if that lookup throws, the warnings
        // gathered at opening are still returned.
        all = volume().warnings();
        std::uint64_t chosen = volume().default_subvolume();
        if (chosen != btrfs::tree_id::top_subvolume)
            all.push_back("the default subvolume of the Btrfs volume " + volume().name() + " is " +
                          volume().subvolume_path(chosen) + "; all subvolumes are shown from the top level");
    } catch (const std::exception&) {
        // a volume that cannot be read says so where it is read
    }
    return all;
}
