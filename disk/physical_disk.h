// physical_disk: one local drive, its partition layout and its Linux native partitions.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/program_mode.h"
#include "disk/device_api.h"
#include "disk/drive_number.h"
#include "disk/file_system.h"
#include "disk/lvm/lvm_error.h"
#include "disk/luks/luks_unlocker.h"
#include "disk/lvm/lvm_volume_set.h"

#include "disk/partition.h"

class physical_disk {
public:
    // Classic asks for the older layout, which knows boot records only; modern
    // asks for the extended one, which also gives GUID partition tables.
    physical_disk(device_api& api, file_system_factory make_file_system, program_mode mode);
    virtual ~physical_disk();
    physical_disk(const physical_disk&) = delete;
    physical_disk& operator=(const physical_disk&) = delete;

    // Opens drive n and makes its partitions. Throws win32::win32_error when the
    // drive cannot be opened or does not answer the geometry query.
    bool open(::drive_number n);
    void close();

    std::int32_t partition_count() const noexcept { return static_cast<std::int32_t>(partitions_.size()); }
    // Throws std::out_of_range "Invalid partition".
    ::partition& partition(std::int32_t index) const;

    const std::string& device_path() const noexcept { return device_path_; }
    ::drive_number drive_number() const noexcept { return drive_number_; }
    device_api& api() const noexcept { return api_; }
    const file_system_factory& make_file_system() const noexcept { return make_file_system_; }
    program_mode mode() const noexcept { return mode_; }
    // The drive's logical sector size in modern mode; 512 in classic.
    std::uint32_t sector_size() const noexcept { return sector_size_; }

    // Modern mode: the LVM2 physical volumes found at the start of partitions
    // (or of the drive, when it has none), and the labels or metadata found
    // damaged. Their partitions are not mounted as Linux volumes.
    const std::vector<lvm_found_pv>& physical_volumes() const noexcept { return physical_volumes_; }
    const std::vector<lvm_error>& lvm_refusals() const noexcept { return lvm_refusals_; }

    // Modern mode: asked for each LUKS volume found, before it is made a
    // partition; without one, every LUKS volume stays locked. Set before open.
    void set_luks_unlocker(luks_unlocker unlock) { unlock_luks_ = std::move(unlock); }
    // The LUKS headers found damaged or not read, each with its volume's label first.
    const std::vector<std::string>& luks_refusals() const noexcept { return luks_refusals_; }
    // Asks unlock again for the locked LUKS volume at this partition index; once
    // it opens, the volume's content takes the partition's place and true comes
    // back. An LVM2 PV inside goes to physical_volumes() instead, and the place
    // holds a partition that is neither locked nor Linux, so that the indices of
    // the others stay. False leaves it as it was (still locked, or not a locked volume).
    bool unlock_partition(std::int32_t index, const luks_unlocker& unlock);

    // A logical volume that can be read (its plan has a map), as a partition
    // after the drive's own, mounted as they are; a LUKS volume in it is
    // unlocked (or kept locked) as one in a partition is. Null when what it
    // holds is an LVM2 PV, which goes to physical_volumes(). Lets the mount's
    // errors through.
    ::partition* add_logical_volume(const lvm_volume_plan& plan);
    // Whether add_logical_volume took this plan's volume already.
    bool took_logical_volume(const lvm_volume_plan& plan) const { return taken_volumes_.count(plan.key()) != 0; }

private:
    bool read_layout();
    bool request_layout(std::uint32_t code, std::vector<std::uint8_t>& buffer);
    void make_partitions(const std::vector<std::uint8_t>& layout);
    void make_partitions_ex(const std::vector<std::uint8_t>& layout);
    bool carries_ext2_magic(std::int64_t starting_offset, std::int64_t length);
    bool find_physical_volume(std::int64_t starting_offset, std::int64_t length);
    // layout_type: what the layout says the partition is, empty for MBR.
    void add_partition(std::uint32_t number, std::int64_t length, std::string layout_type = {});
    bool take_luks_volume(std::uint32_t number, std::int64_t starting_offset, std::int64_t length);
    // Makes a volume's raw bytes again, header first, to read it once more.
    using raw_bytes_source = std::function<std::unique_ptr<partition_bytes>()>;
    // The LUKS volume of these raw bytes, unlocked or locked, appended as a
    // partition of these labels (as it shows unlocked); an LVM2 PV inside
    // goes to physical_volumes_ instead, and null comes back.
    ::partition* take_luks_bytes(std::unique_ptr<partition_bytes> raw, luks_version version, partition_labels labels,
                                 raw_bytes_source reopen);

    device_api& api_;
    file_system_factory make_file_system_;
    program_mode mode_;
    win32::handle_t handle_ = win32::invalid_handle_value;
    std::string device_path_;
    ::drive_number drive_number_;
    std::uint32_t sector_size_ = 512;
    std::vector<std::unique_ptr<::partition>> partitions_;
    std::vector<lvm_found_pv> physical_volumes_;
    std::vector<lvm_error> lvm_refusals_;
    luks_unlocker unlock_luks_;
    std::vector<std::string> luks_refusals_;
    // Each locked volume, to read its header again when it is opened.
    struct locked_place {
        std::int32_t index;
        luks_version version;
        partition_labels labels;
        raw_bytes_source reopen;
    };
    std::vector<locked_place> locked_places_;
    std::set<std::string> taken_volumes_;
    std::int64_t drive_size_ = 0;
};
