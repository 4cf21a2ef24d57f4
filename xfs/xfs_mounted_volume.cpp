// xfs_mounted_volume: the volume interface over the XFS reader, its errors
// given as the volumes' own.
#include "xfs/xfs_mounted_volume.h"

#include <algorithm>
#include <cstdio>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "disk/partition_source.h"
#include "xfs/xfs_error.h"

namespace {

// Answers the volume interface by passing requests to one xfs_volume and recasting its inodes as
// volume items. Calls that read the volume run inside translated, so an xfs_error leaves as the
// volumes' own error with the same text, while other exceptions pass through unchanged. Items are
// found again by inode number alone, so a listing, a lookup and a later open share no state beyond
// the mounted volume. An opened file keeps its own list of written ranges, from which holes are
// worked out without reading the volume.
template <typename Action>
auto translated(Action&& action) -> decltype(action()) {
    try {
        return action();
    } catch (const xfs_error& failure) {
        throw ext2fs::ext2fs_error(failure.what());
    }
}

item_time time_of(const xfs_time& t) { return {t.seconds, t.nanoseconds}; }

std::string uuid_text(const std::array<std::uint8_t, 16>& u) {
    // The text takes 32 hex digits, 4 dashes and the terminator, 37 bytes in all.
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1],
                  u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
    return text;
}

class xfs_volume_file final : public volume_file {
public:
    explicit xfs_volume_file(file_data data) : data_(std::move(data)), ranges_(data_.data_ranges()) {}

    std::uint64_t size() const noexcept override { return data_.size(); }

    void read_at(std::uint64_t position, std::uint64_t count, void* destination) override {
        translated([&] {
            auto* out = static_cast<std::uint8_t*>(destination);
            while (count > 0) {
                // Pieces are capped at 1 GiB, so a read of 2.5 GiB goes as 1, 1 and 0.5.
                std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
                std::size_t got = data_.read(position, out, piece);
                // A short piece fails the whole call, though earlier pieces are already in the
                // destination.
                if (got != piece) throw xfs_error("XFS: a read past the end of the file");
                out += got;
                position += got;
                count -= got;
            }
        });
    }

    // False only for an empty file or one range covering it all. Two ranges that touch still give
    // true, so true is no promise that a hole exists.
    bool may_have_holes() const override {
        return !(ranges_.size() == 1 && ranges_[0].offset == 0 && ranges_[0].length == data_.size()) &&
               data_.size() > 0;
    }

    // Returns start and end, not a length; an empty run at start_limit means none was found. With
    // ranges 0-4096 and 8192-12288 in a 20000-byte file, position 0 gives 4096-8192 and position
    // 9000 gives 12288-20000. The ranges must be in ascending order. Only the start is held below
    // start_limit; the end may lie beyond it.
    byte_run next_hole(std::uint64_t position, std::uint64_t start_limit, std::uint64_t min_bytes) override {
        // The holes are what lies between the written ranges, and after the last.
        std::uint64_t hole_start = 0;
        for (std::size_t i = 0; i <= ranges_.size(); ++i) {
            std::uint64_t hole_end = i < ranges_.size() ? ranges_[i].offset : data_.size();
            std::uint64_t start = std::max(hole_start, position);
            if (start >= start_limit) break;
            // The first comparison keeps the unsigned subtraction from wrapping when position is
            // already past this hole.
            if (hole_end > start && hole_end - start >= min_bytes) return {start, hole_end};
            if (i < ranges_.size()) hole_start = ranges_[i].offset + ranges_[i].length;
        }
        return {start_limit, start_limit};
    }

private:
    // Must stay declared before ranges_, which the constructor fills from it.
    file_data data_;
    std::vector<byte_range> ranges_;
};

}  // namespace

xfs_mounted_volume::xfs_mounted_volume(partition& owner)
    : mounted_volume(owner), bytes_(std::make_unique<partition_source>(owner)) {
    // The volume's reader keeps a reference to *bytes_, so bytes_ is made first and, being
    // declared first, is destroyed last.
    volume_ = translated([&] { return std::make_unique<xfs_volume>(*bytes_, owner.name()); });
    block_size_ = volume_->superblock().block_size;
}

xfs_mounted_volume::~xfs_mounted_volume() = default;

volume_item xfs_mounted_volume::item_of(const xfs_inode& inode, std::string name) const {
    volume_item item;
    item.id = item_id(inode.number);
    item.mode = inode.mode;
    item.kind = kind_from_mode(inode.mode);
    item.uid = inode.uid;
    item.gid = inode.gid;
    item.size = inode.size;
    item.atime = time_of(inode.atime);
    item.mtime = time_of(inode.mtime);
    item.ctime = time_of(inode.ctime);
    // Other inode versions leave crtime at its default.
    if (inode.version == 3) item.crtime = time_of(inode.crtime);
    item.link_count = inode.links;
    item.name = std::move(name);
    return item;
}

volume_item xfs_mounted_volume::root() {
    return translated([&] { return item_of(volume_->root(), ""); });
}

volume_item xfs_mounted_volume::read_item(item_id id) {
    return translated([&] { return item_of(volume_->inode(id.low), ""); });
}

// False means the item is not a directory; a listing stopped by keep_going still returns true.
bool xfs_mounted_volume::list(item_id folder, const std::function<void(const volume_item&)>& child,
                              const std::function<bool()>& keep_going) {
    return translated([&] {
        xfs_inode dir = volume_->inode(folder.low);
        if (!dir.is_directory()) return false;
        for (xfs_dir_entry& entry : volume_->entries(dir)) {
            if (keep_going && !keep_going()) break;
            // Each child's inode is read here, so one that cannot be read ends the listing with an
            // error after earlier children were already handed over.
            child(item_of(volume_->inode(entry.inode), std::move(entry.name)));
        }
        return true;
    });
}

std::optional<volume_item> xfs_mounted_volume::look_up(item_id folder, const std::string& name, bool& is_folder) {
    return translated([&]() -> std::optional<volume_item> {
        xfs_inode dir = volume_->inode(folder.low);
        // Set before the search, so a caller given no item can tell a missing name from a parent
        // that is not a folder.
        is_folder = dir.is_directory();
        if (!is_folder) return std::nullopt;
        std::optional<xfs_dir_entry> entry = volume_->find(dir, name);
        if (!entry) return std::nullopt;
        return item_of(volume_->inode(entry->inode), entry->name);
    });
}

std::unique_ptr<volume_file> xfs_mounted_volume::open(item_id file, block_caching) {
    return translated([&]() -> std::unique_ptr<volume_file> {
        return std::make_unique<xfs_volume_file>(volume_->open_file(volume_->inode(file.low)));
    });
}

std::string xfs_mounted_volume::link_target(item_id link) {
    return translated([&] { return volume_->link_target(volume_->inode(link.low)); });
}

volume_facts xfs_mounted_volume::facts() const {
    const xfs_superblock& sb = volume_->superblock();
    volume_facts facts;
    facts.kind = "xfs";
    facts.label = sb.label;
    facts.uuid = uuid_text(sb.uuid);
    facts.block_size = sb.block_size;
    facts.size_bytes = sb.data_blocks * sb.block_size;
    // Capped at the volume's own block count, so free space never exceeds the size reported above.
    facts.free_bytes = std::min(sb.free_blocks, sb.data_blocks) * sb.block_size;
    if (sb.has_crc) facts.verified = {"metadata checksums (crc32c)", "self-describing metadata"};
    return facts;
}
