// xfs_mounted_volume: an XFS volume on its partition as the copy, the views and
// the console tool browse it; items named by inode number.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "volume/mounted_volume.h"
#include "xfs/xfs_volume.h"

class xfs_mounted_volume final : public mounted_volume {
public:
    // Throws ext2fs::ext2fs_error, the volumes' error, when the volume is refused.
    explicit xfs_mounted_volume(partition& owner);
    ~xfs_mounted_volume() override;

    volume_item root() override;
    volume_item read_item(item_id id) override;
    bool list(item_id folder, const std::function<void(const volume_item&)>& child,
              const std::function<bool()>& keep_going) override;
    std::optional<volume_item> look_up(item_id folder, const std::string& name, bool& is_folder) override;
    std::unique_ptr<volume_file> open(item_id file, block_caching caching) override;
    std::string link_target(item_id link) override;
    volume_facts facts() const override;
    std::string kind_name() const override { return "XFS"; }
    std::vector<std::string> warnings() const override { return volume_->warnings(); }
    program_mode read_mode() const noexcept override { return program_mode::modern; }
    // Linux replays a dirty log at mount; this reader reads the volume as it stands.
    bool read_short_of_linux() const noexcept override { return !volume_->warnings().empty(); }

private:
    volume_item item_of(const xfs_inode& inode, std::string name) const;

    std::unique_ptr<partition_bytes> bytes_;
    std::unique_ptr<xfs_volume> volume_;
};
