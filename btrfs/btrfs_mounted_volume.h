// btrfs_mounted_volume: one Btrfs volume on one partition, as the copy, the
// views and the console tool browse it: items named (subvolume, inode).
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "btrfs/btrfs_members.h"
#include "btrfs/btrfs_volume.h"
#include "disk/partition_source.h"
#include "volume/mounted_volume.h"

class btrfs_mounted_volume final : public mounted_volume {
public:
    // super: the partition's own superblock. Throws the file systems' error
    // (ext2fs::ext2fs_error) when a volume of one device cannot be read.
    btrfs_mounted_volume(partition& owner, std::shared_ptr<btrfs_members> members, btrfs::superblock super);
    ~btrfs_mounted_volume() override;

    volume_item root() override;
    volume_item read_item(item_id id) override;
    bool list(item_id folder, const std::function<void(const volume_item&)>& child,
              const std::function<bool()>& keep_going) override;
    std::optional<volume_item> look_up(item_id folder, const std::string& name, bool& is_folder) override;
    std::unique_ptr<volume_file> open(item_id file, block_caching caching) override;
    std::string link_target(item_id link) override;
    volume_facts facts() const override;
    std::vector<std::string> warnings() const override;
    program_mode read_mode() const noexcept override { return program_mode::modern; }
    // Linux replays an fsync log at mount; this reader does not.
    bool read_short_of_linux() const noexcept override { return super_.log_root != 0; }

private:
    volume_item item_of(btrfs::inode_ref ref, std::string name) const;
    bool is_folder(btrfs::inode_ref ref) const;

    // The volume, opened at its first use when it spans several devices (by then
    // the scan has found the others).
    btrfs::btrfs_volume& volume() const;

    std::shared_ptr<btrfs_members> members_;
    btrfs::superblock super_;
    mutable std::mutex open_mutex_;
    mutable std::vector<std::unique_ptr<partition_source>> devices_;
    mutable std::unique_ptr<btrfs::btrfs_volume> volume_;
};
