/*
 * Opens a physical drive, asks the system for its layout and turns what it finds into mounted
 * partitions, LVM physical volumes, and lists of refusals and locked places. open settles the
 * sector size first, then read_layout hands the answer to one of two parsers: classic mode takes
 * type 0x83 entries as they stand, modern mode looks into each used entry for LUKS, then LVM, then
 * a Linux type. Logical volumes come later through add_logical_volume, once a plan exists for
 * them. LUKS bytes from either route meet in take_luks_bytes, and unlock_partition runs that same
 * step again for a volume left locked. Positions in partitions_ matter, because locked_places_
 * refers to them by index.
 */
#include "disk/physical_disk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/last_error.h"
#include "base/little_endian.h"
#include "base/trace_error.h"
#include "base/win32_error.h"
#include "disk/device_partition_bytes.h"
#include "disk/drive_layout_ex.h"
#include "disk/gpt_layout.h"
#include "disk/gpt_partition_types.h"
#include "disk/luks/drive_range_bytes.h"
#include "disk/luks/locked_luks_volume.h"
#include "disk/luks/luks_error.h"
#include "disk/luks/luks_probe.h"
#include "disk/luks/luks_volume_bytes.h"
#include "disk/lvm/lvm_physical_volume.h"
#include "disk/lvm/lvm_volume_bytes.h"
#include "disk/partition.h"
#include "disk/partition_type_names.h"

namespace {

// With an 8-byte header and 32-byte entries this is 8 + 101 * 32 = 3240.
constexpr std::uint32_t first_layout_request = 3240;  // the header and room for 101 entries
constexpr std::uint32_t first_layout_ex_request =
    win32::layout_ex_header_size + 128 * win32::layout_ex_entry_size;  // a full GPT's entries
constexpr std::uint8_t linux_native = 0x83;
constexpr std::uint8_t luks_partition_type = 0xE8;  // the boot record's type for LUKS
constexpr std::uint8_t lvm_partition_type = 0x8E;
constexpr std::uint32_t ext2_probe_size = 4096;
// The superblock starts at byte 1024 and the magic lies 56 bytes into it: 1024 + 56 = 1080.
constexpr std::uint32_t ext2_magic_offset = 1080;  // the superblock's s_magic
constexpr std::uint16_t ext2_magic = 0xEF53;
constexpr std::uint32_t partition_sector_size = 512;
constexpr std::uint32_t largest_sector_size = 65536;

// A power of two from 512 to 64 KiB, else 512: a drive's answer is not trusted further.
std::uint32_t usable_sector_size(std::uint32_t reported) {
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0 and passes, while
    // 520 & 519 is 512 and falls back to 512. A reported 0 is caught by the lower bound.
    if (reported < partition_sector_size || reported > largest_sector_size || (reported & (reported - 1)) != 0)
        return partition_sector_size;
    return reported;
}

// The three extended partition types. Such an entry spans other partitions and holds no volume of
// its own, so its bytes are not probed.
bool is_container(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// A range of the drive read through the drive's own handle.
class drive_range_reader final : public lvm_sector_reader {
public:
    // base is the byte on the drive where the range starts; read takes offsets relative to it. The
    // handle is borrowed and must stay open while the reader is used.
    drive_range_reader(device_api& api, win32::handle_t handle, std::int64_t base)
        : api_(api), handle_(handle), base_(base) {}
    bool read(std::uint64_t offset, void* buffer, std::uint32_t length) override {
        // The read moves the file pointer of the shared drive handle, so the seek and the read
        // belong together. A short read counts as failure, since the caller would otherwise parse
        // bytes that were not filled in.
        std::uint32_t got = 0;
        return api_.set_file_pointer(handle_, base_ + static_cast<std::int64_t>(offset)) &&
               api_.read_file(handle_, buffer, length, &got) && got == length;
    }

private:
    device_api& api_;
    win32::handle_t handle_;
    std::int64_t base_;
};

// Bytes of another volume (an unlocked LUKS one), for the PV label and metadata inside.
class volume_range_reader final : public lvm_sector_reader {
public:
    explicit volume_range_reader(partition_bytes& bytes) : bytes_(bytes) {}
    bool read(std::uint64_t offset, void* buffer, std::uint32_t length) override {
        const auto size = static_cast<std::uint64_t>(bytes_.size());
        // Testing offset first keeps size - offset from wrapping below zero, and subtracting
        // rather than adding keeps a huge offset plus length from wrapping into range.
        return offset <= size && length <= size - offset &&
               bytes_.read(static_cast<std::int64_t>(offset), buffer, length);
    }

private:
    partition_bytes& bytes_;
};

}  // namespace

physical_disk::physical_disk(device_api& api, file_system_factory make_file_system, program_mode mode)
    : api_(api), make_file_system_(std::move(make_file_system)), mode_(mode) {}

physical_disk::~physical_disk() { close(); }

// Throws when the drive can't be opened or gives no geometry. The result of read_layout is not
// passed on, so a drive whose layout can't be read still opens, with no partitions.
bool physical_disk::open(::drive_number n) {
    device_path_ = "\\\\.\\PhysicalDrive";
    close();
    drive_number_ = n;
    device_path_ += std::to_string(drive_number_.value);

    // Sharing read, write and delete lets the open succeed while other programs hold the drive
    // open for writing.
    handle_ =
        api_.create_file(device_path_, win32::file_share_read | win32::file_share_write | win32::file_share_delete);
    if (handle_ == win32::invalid_handle_value)
        throw win32::win32_error("Can't open physical drive '" + device_path_ + "'");

    // Classic mode keeps this value whatever the drive reports.
    sector_size_ = partition_sector_size;
    std::uint8_t geometry[256] = {};
    std::uint32_t returned = 0;
    // Modern mode reads a drive in its own logical sectors, which may be 4096
    // bytes; a drive that has no extended answer gives the older one.
    if (mode_ == program_mode::modern &&
        api_.device_io_control(handle_, win32::ioctl_disk_get_drive_geometry_ex, geometry, sizeof geometry,
                               &returned) &&
        returned >= win32::disk_geometry_size) {
        sector_size_ = usable_sector_size(load_le32(geometry + win32::disk_geometry_bytes_per_sector));
        // The check above asks for no more than the plain geometry. As the buffer starts zeroed,
        // an answer ending there gives size 0, and take_luks_volume then declines to probe the
        // whole drive.
        drive_size_ = static_cast<std::int64_t>(load_le64(geometry + win32::disk_geometry_ex_disk_size));
    } else if (!api_.device_io_control(handle_, win32::ioctl_disk_get_drive_geometry, geometry,
                                       win32::disk_geometry_size, &returned)) {
        // Classic mode reaches this request directly and uses it just to see that the drive
        // answers; the geometry itself is not read.
        throw win32::win32_error("Can't open execute DeviceIoControl on drive '" + device_path_ + "'");
    } else if (mode_ == program_mode::modern) {
        sector_size_ = usable_sector_size(load_le32(geometry + win32::disk_geometry_bytes_per_sector));
    }

    // Must follow the sector size and drive size, which the partitions and probes made from the
    // layout take over.
    read_layout();
    return true;
}

// May be called again, or before any open: the handle is marked invalid once closed, and emptying
// the lists twice does nothing.
void physical_disk::close() {
    if (handle_ != win32::invalid_handle_value) {
        api_.close_handle(handle_);
        handle_ = win32::invalid_handle_value;
    }
    while (!partitions_.empty()) partitions_.pop_back();
    // A physical volume found inside an unlocked LUKS volume holds a share of the decrypted bytes
    // through its place, so this gives up that share as well.
    physical_volumes_.clear();
    lvm_refusals_.clear();
    luks_refusals_.clear();
    // The places hold indexes into partitions_, so they must go when the partitions do.
    locked_places_.clear();
}

::partition& physical_disk::partition(std::int32_t index) const {
    if (index < 0 || index >= partition_count()) throw std::out_of_range("Invalid partition");
    return *partitions_[static_cast<std::size_t>(index)];
}

// Appends to partitions_ and the other lists without emptying them. open calls close beforehand; a
// second call on the same open drive would list its volumes twice.
bool physical_disk::read_layout() {
    if (handle_ == win32::invalid_handle_value) return false;
    std::vector<std::uint8_t> buffer;
    if (mode_ == program_mode::classic) {
        buffer.resize(first_layout_request);
        if (!request_layout(win32::ioctl_disk_get_drive_layout, buffer)) return false;
        make_partitions(buffer);
    } else {
        buffer.resize(first_layout_ex_request);
        if (!request_layout(win32::ioctl_disk_get_drive_layout_ex, buffer)) return false;
        make_partitions_ex(buffer);
    }
    return true;
}

// Fills buffer, enlarging it at most once. The parsers take their bound from the buffer's size,
// not from the returned count, so the unfilled rest has to be zeros.
bool physical_disk::request_layout(std::uint32_t code, std::vector<std::uint8_t>& buffer) {
    std::uint32_t returned = 0;
    if (api_.device_io_control(handle_, code, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &returned))
        return true;
    if (win32::last_error() != win32::error_insufficient_buffer) {
        trace_error("Error", win32::last_error());
        return false;
    }
    // Some systems report no needed size with this error; then ask with a
    // buffer large enough for any layout rather than with none.
    const std::size_t larger = returned > buffer.size() ? returned : buffer.size() * 16;
    // For a first request of 3240 bytes, a reported need of 5000 gives a buffer of 5000, and a
    // reported need of 0 gives 3240 * 16 = 51840. assign also clears whatever the first try left
    // behind.
    buffer.assign(larger, 0);
    if (!api_.device_io_control(handle_, code, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &returned)) {
        trace_error("Error", win32::last_error());
        return false;
    }
    return true;
}

void physical_disk::make_partitions(const std::vector<std::uint8_t>& buffer) {
    // Trust no count beyond what the buffer holds.
    const std::uint64_t room = (buffer.size() - win32::layout_header_size) / win32::layout_entry_size;
    // A 3240-byte buffer has room for 101 entries, so a count of 4000000000 is cut to 101. Holding
    // it in 64 bits also keeps the entry offset below from overflowing.
    std::uint64_t count = load_le32(buffer.data());
    if (count > room) count = room;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = buffer.data() + win32::layout_header_size + i * win32::layout_entry_size;
        // Classic mode goes by the type byte alone; LUKS and LVM contents are not looked for here.
        if (entry[win32::layout_entry_type] != linux_native) continue;
        add_partition(load_le32(entry + win32::layout_entry_number),
                      static_cast<std::int64_t>(load_le64(entry + win32::layout_entry_length)));
    }
}

// Each used entry ends as one thing: a LUKS volume, a physical volume, a Linux partition, or
// nothing shown. The two content probes come before the type test, so a LUKS or LVM volume is
// found even under an unrelated partition type.
void physical_disk::make_partitions_ex(const std::vector<std::uint8_t>& buffer) {
    const std::uint64_t room = (buffer.size() - win32::layout_ex_header_size) / win32::layout_ex_entry_size;
    std::uint64_t count = load_le32(buffer.data() + win32::layout_ex_count);
    if (count > room) count = room;
    bool any_partition = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = buffer.data() + win32::layout_ex_header_size + i * win32::layout_ex_entry_size;
        const std::uint32_t style = load_le32(entry + win32::layout_ex_entry_style);
        const auto offset = static_cast<std::int64_t>(load_le64(entry + win32::layout_ex_entry_starting_offset));
        const auto length = static_cast<std::int64_t>(load_le64(entry + win32::layout_ex_entry_length));
        const std::uint8_t mbr_type = entry[win32::layout_ex_mbr_type];
        // Skipped before any_partition is set, so a table with nothing but empty slots and
        // containers still counts as a drive without partitions.
        if (style == win32::partition_style_mbr && (mbr_type == 0 || is_container(mbr_type))) continue;
        // Set for foreign partitions too: a drive that holds just one of another system's
        // partitions must not be probed as a single whole-drive volume.
        any_partition = true;
        // True also for a volume that stays locked or is refused, so an encrypted partition does
        // not go on to be mounted as a Linux one.
        if (take_luks_volume(load_le32(entry + win32::layout_ex_entry_number), offset, length)) continue;
        // A physical volume, whatever its partition's type says, is no Linux volume itself.
        if (find_physical_volume(offset, length)) continue;
        bool linux_partition = false;
        std::string layout_type;
        if (style == win32::partition_style_mbr) {
            linux_partition = entry[win32::layout_ex_mbr_type] == linux_native;
        } else if (style == win32::partition_style_gpt) {
            gpt_guid type;
            std::memcpy(type.data(), entry + win32::layout_ex_gpt_type, type.size());
            // Linux tools older than the Linux data type gave its volumes the basic data type.
            const gpt_type_use use = use_of_gpt_type(type);
            // The drive is read for the magic only when the type alone leaves the question open; a
            // Linux data type needs no read.
            linux_partition = use == gpt_type_use::linux_data ||
                              (use == gpt_type_use::if_ext2_magic && carries_ext2_magic(offset, length));
            const gpt_partition_type* named = find_gpt_type(type);
            // A type missing from the table still gets a label, made from its GUID. For an MBR
            // entry layout_type stays empty, and the partition then shows its type_name.
            layout_type = named ? named->name : "GPT type " + guid_text(type);
        }
        if (linux_partition)
            add_partition(load_le32(entry + win32::layout_ex_entry_number), length, std::move(layout_type));
    }
    // A drive without partitions may be a physical volume from its first sector.
    if (!any_partition && !take_luks_volume(0, 0, drive_size_)) find_physical_volume(0, -1);
}

// A negative length means the end is unknown, as for a whole drive. True means the range is taken:
// either a physical volume was stored, or one was recognised but refused.
bool physical_disk::find_physical_volume(std::int64_t starting_offset, std::int64_t length) {
    if (starting_offset < 0) return false;
    drive_range_reader reader(api_, handle_, starting_offset);
    try {
        // The whole drive's size is not known here; its label's is.
        const std::uint64_t limit = length < 0 ? ~std::uint64_t{0} >> 1 : static_cast<std::uint64_t>(length);
        std::optional<lvm_physical_volume> pv = read_lvm_physical_volume(reader, limit);
        if (!pv) return false;
        const std::uint64_t size = length < 0 ? pv->label.device_size : limit;
        physical_volumes_.push_back(
            {std::move(*pv), lvm_pv_place{drive_number_.value, static_cast<std::uint64_t>(starting_offset), size, nullptr}});
    } catch (const lvm_error& e) {
        // The refusal is kept for later and the function still returns true, so that the damaged
        // or unsupported volume is not offered to the file systems.
        lvm_refusals_.push_back(e);
    }
    return true;
}

bool physical_disk::carries_ext2_magic(std::int64_t starting_offset, std::int64_t length) {
    // One aligned read whatever the drive's sector size, within the partition.
    std::vector<std::uint8_t> head(ext2_probe_size > sector_size_ ? ext2_probe_size : sector_size_, 0);
    // The probe is 4096 bytes on a 512-byte-sector drive and one whole sector on a drive with
    // larger ones. A partition shorter than that is turned down, since the read would run into its
    // neighbour.
    if (starting_offset < 0 || length < static_cast<std::int64_t>(head.size())) return false;
    if (!api_.set_file_pointer(handle_, starting_offset)) {
        trace_error("Error", win32::last_error());
        return false;
    }
    std::uint32_t got = 0;
    if (!api_.read_file(handle_, head.data(), static_cast<std::uint32_t>(head.size()), &got)) {
        trace_error("Error", win32::last_error());
        return false;
    }
    // The magic fills bytes 1080 and 1081, so at least 1082 bytes must have arrived. ext3 and ext4
    // carry the same value as ext2.
    return got >= ext2_magic_offset + 2 && load_le16(head.data() + ext2_magic_offset) == ext2_magic;
}

// The partition's constructor mounts the file system, so an error from the mount leaves through
// here with nothing added to partitions_.
void physical_disk::add_partition(std::uint32_t number, std::int64_t length, std::string layout_type) {
    char location[64];
    // Drive 1, number 3 gives \Device\Harddisk1\Partition3. Two ten-digit numbers would make 46
    // characters, well within the array.
    std::snprintf(location, sizeof location, "\\Device\\Harddisk%u\\Partition%u", unsigned{drive_number_.value},
                  number);
    auto bytes = std::make_unique<device_partition_bytes>(
        api_, number, location, length, sector_size_,
        mode_ == program_mode::modern ? device_reads::positioned : device_reads::seek_then_read);
    // The empty field is the name; partition_label_of then builds the label from drive and number.
    partition_labels labels{linux_native, number, drive_number_,         partition_type_name_of(linux_native),
                            location,     {},     std::move(layout_type)};
    partitions_.push_back(std::make_unique<::partition>(std::move(labels), std::move(bytes), make_file_system_));
}

::partition* physical_disk::add_logical_volume(const lvm_volume_plan& plan) {
    // One above the highest number in use, so that partitions numbered 1, 2 and 5 give 6 and an
    // empty list gives 1. Logical volumes added earlier count too, which keeps their numbers
    // apart.
    std::uint32_t number = 1;
    for (const auto& p : partitions_) number = std::max(number, p->number() + 1);
    // Entered before the mount, which may throw, so the volume counts as taken even if mounting it
    // fails. The key uses the group's UUID, so two groups of the same name don't collide.
    taken_volumes_.insert(plan.key());
    const std::string location = "/dev/" + plan.vg_name + "/" + plan.lv_name;
    // The plan must be one that was not refused, as a refused plan has no map to read through.
    auto bytes = std::make_unique<lvm_volume_bytes>(api_, plan.map);
    if (mode_ == program_mode::modern) {
        if (const std::optional<luks_version> version = find_luks_header(*bytes)) {
            partition_labels labels{linux_native, number,   drive_number_, luks_type_name(*version, false),
                                    location,     plan.label, luks_type_name(*version, false)};
            // The reopening function may be stored in locked_places_ and run long after plan is
            // gone, so it holds its own share of the map.
            const std::shared_ptr<const lvm_extent_map> map = plan.map;
            // May return null: an encrypted logical volume that itself contains a physical volume
            // adds no partition.
            return take_luks_bytes(std::move(bytes), *version, std::move(labels),
                                   [this, map] { return std::make_unique<lvm_volume_bytes>(api_, map); });
        }
    }
    // Typed as Linux partitions are, so that the scan lists its volume with theirs.
    partition_labels labels{linux_native,
                            number,
                            drive_number_,
                            "Linux LVM logical volume",
                            location,
                            plan.label,
                            mode_ == program_mode::modern ? "LVM logical volume" : ""};
    partitions_.push_back(std::make_unique<::partition>(std::move(labels), std::move(bytes), make_file_system_));
    return partitions_.back().get();
}

// True means the range holds a LUKS header, whether or not it could be unlocked. Classic mode, a
// negative offset and an empty or unknown length give false without a read.
bool physical_disk::take_luks_volume(std::uint32_t number, std::int64_t starting_offset, std::int64_t length) {
    if (mode_ != program_mode::modern || starting_offset < 0 || length <= 0) return false;
    // Offset and length are captured by value because this outlives the call. Each run makes a new
    // source, needed since the first one is moved into whichever partition is built.
    const raw_bytes_source reopen = [this, starting_offset, length] {
        return std::make_unique<drive_range_bytes>(api_, drive_number_, starting_offset, length, sector_size_);
    };
    std::unique_ptr<partition_bytes> raw = reopen();
    const std::optional<luks_version> version = find_luks_header(*raw);
    if (!version) return false;
    char location[64];
    std::snprintf(location, sizeof location, "\\Device\\Harddisk%u\\Partition%u", unsigned{drive_number_.value},
                  number);
    // Shown with the file system inside once unlocked: "LUKS2 encrypted volume, ext4".
    partition_labels labels{linux_native, number, drive_number_, luks_type_name(*version, false), location, {},
                            luks_type_name(*version, false)};
    // The returned pointer is not needed: null just means the contents were a physical volume, and
    // the range is taken all the same.
    take_luks_bytes(std::move(raw), *version, std::move(labels), reopen);
    return true;
}

::partition* physical_disk::take_luks_bytes(std::unique_ptr<partition_bytes> raw, luks_version version,
                                            partition_labels labels, raw_bytes_source reopen) {
    // Ends in one of three ways: a mounted partition when the key opens it, null when the inside
    // is a physical volume (stored or refused), or a locked partition when there is no key or a
    // LUKS error. refusal stays empty unless there was an error, which is how the last two cases
    // are told apart below.
    std::string refusal;
    try {
        const luks_header header = read_luks_header(*raw);
        const std::string name = partition_label_of(labels);
        std::optional<secure_bytes> key;
        // With no unlocker set, key stays empty and the volume is listed as locked. The unlocker
        // just borrows the raw bytes, which are still owned here.
        if (unlock_luks_) key = unlock_luks_({name, drive_number_.value, labels.number, header, *raw});
        if (key) {
            auto bytes = std::make_unique<luks_volume_bytes>(std::move(raw), header.segment, *key);
            // An LVM2 PV inside shows its logical volumes, as one on the drive does.
            volume_range_reader reader(*bytes);
            std::optional<lvm_physical_volume> pv;
            try {
                pv = read_lvm_physical_volume(reader, static_cast<std::uint64_t>(bytes->size()));
            } catch (const lvm_error& e) {
                lvm_refusals_.push_back(e);
                return nullptr;
            }
            if (pv) {
                // The size is taken before bytes is moved into the place. The place's offset is 0
                // because the physical volume starts at the first decrypted byte, not at a
                // position on the drive.
                const auto size = static_cast<std::uint64_t>(bytes->size());
                physical_volumes_.push_back({std::move(*pv), lvm_pv_place{drive_number_.value, 0, size,
                                                                          std::shared_ptr<partition_bytes>(std::move(bytes))}});
                return nullptr;
            }
            partitions_.push_back(std::make_unique<::partition>(std::move(labels), std::move(bytes), make_file_system_));
            return partitions_.back().get();
        }
    } catch (const luks_error& e) {
        refusal = e.what();
    }
    // Locked, its row kept; typed apart from Linux partitions, which the scan mounts.
    const partition_labels unlocked_labels = labels;
    // The copy above was made before these changes, so a later unlock starts from the labels of an
    // ordinary Linux volume and not from the locked ones.
    labels.type = luks_partition_type;
    labels.type_name = labels.layout_type = luks_type_name(version, true);
    // Capturing by reference is enough, since the partition's constructor calls this function once
    // and does not keep it.
    auto locked = std::make_unique<::partition>(std::move(labels), std::move(raw), [&](::partition& p) {
        return std::make_unique<locked_luks_volume>(p, version, refusal);
    });
    // A refused volume gets no place, so unlock_partition returns false for it. For the others
    // partition_count() is read before the push below and so equals the index the new partition
    // gets: with three partitions listed, 3.
    if (!refusal.empty())
        luks_refusals_.push_back(locked->name() + ": " + refusal);
    else
        locked_places_.push_back({partition_count(), version, unlocked_labels, std::move(reopen)});
    partitions_.push_back(std::move(locked));
    return partitions_.back().get();
}

// False when the index is not a locked place or the volume stays locked; the partition listed
// there is then left untouched. On success the object at that index is replaced, so pointers to
// the old one end here.
bool physical_disk::unlock_partition(std::int32_t index, const luks_unlocker& unlock) {
    const auto place = std::find_if(locked_places_.begin(), locked_places_.end(),
                                    [index](const locked_place& p) { return p.index == index; });
    if (place == locked_places_.end() || !unlock) return false;
    // Made as the scan makes it, at the end, then moved into the locked one's place.
    const locked_place where = *place;
    // Kept as a number, because take_luks_bytes may append to locked_places_ and so invalidate the
    // iterator; the entry itself was copied for the same reason.
    const auto place_index = place - locked_places_.begin();
    const std::size_t partitions_before = partitions_.size();
    // Both lists are summed since a physical volume inside lands in one or the other, and either
    // growth means the key was right.
    const std::size_t volumes_before = physical_volumes_.size() + lvm_refusals_.size();
    const std::size_t places_before = locked_places_.size();
    // The caller's unlocker stands in for the scan's during this one call and is swapped back on
    // both ways out, by return and by exception.
    const luks_unlocker scan_unlock = std::exchange(unlock_luks_, unlock);
    try {
        take_luks_bytes(where.reopen(), where.version, where.labels, where.reopen);
    } catch (...) {
        unlock_luks_ = scan_unlock;
        throw;
    }
    unlock_luks_ = scan_unlock;
    // A volume that is still locked has just added a place for the partition at the end of the
    // list, which is removed below, so that entry must go too.
    locked_places_.resize(places_before);
    std::unique_ptr<::partition> made;
    if (partitions_.size() != partitions_before) {
        made = std::move(partitions_.back());
        partitions_.pop_back();
        if (dynamic_cast<const locked_luks_volume*>(made->fs())) return false;
    } else if (physical_volumes_.size() + lvm_refusals_.size() != volumes_before) {
        // An LVM2 PV (or one refused): its logical volumes are the volumes now,
        // and the place shows what it holds.
        partition_labels holder = where.labels;
        // A type other than 0x83 keeps the scan from treating the holder as a Linux partition to
        // mount.
        holder.type = lvm_partition_type;
        holder.type_name = holder.layout_type = luks_type_name(where.version, false) + ", LVM2 physical volume";
        made = std::make_unique<::partition>(std::move(holder), where.reopen(),
                                             [](::partition& p) { return std::make_unique<file_system>(p); });
    } else {
        return false;
    }
    // Replacing in place keeps all other indexes valid, including those in the remaining locked
    // places.
    partitions_[static_cast<std::size_t>(index)] = std::move(made);
    // With the entry gone, a second call for this index returns false.
    locked_places_.erase(locked_places_.begin() + place_index);
    return true;
}
