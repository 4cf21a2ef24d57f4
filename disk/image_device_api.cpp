/*
 * Plays the system's disk devices from image files: image N answers as physical drive N, and its
 * partitions as devices reached through defined DOS names. create_file() turns a path into an
 * open_device, a window of base and limit onto an image, kept in open_ under a new handle. Control
 * codes and reads look the handle up there, and reads end in read_device(). Images are opened at
 * first use and shared: opened_ and each open device hold the same opened_image, whose layout is
 * read once and kept. images_mutex_ guards opened_, open_mutex_ guards open_.
 */
#include "disk/image_device_api.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "disk/container/disk_image.h"
#include "disk/drive_layout_ex.h"
#include "disk/gpt_layout.h"
#include "base/last_error.h"
#include "base/little_endian.h"
#include "base/win32_error.h"

namespace {

constexpr char drive_prefix[] = "\\\\.\\PhysicalDrive";
constexpr char device_prefix[] = "\\\\.\\";
constexpr std::uint32_t error_invalid_function = 1;

bool starts_with(const std::string& text, const char* prefix) {
    // A text shorter than the prefix compares unequal, so no length check is needed.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool parse_decimal(const std::string& digits, std::size_t& value) {
    // Nine digits at most keep the value below 2^32, so the sum cannot overflow. "12" gives 1 * 10
    // + 2 = 12; a sign, a space or an empty text is refused.
    if (digits.empty() || digits.size() > 9) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

struct partition_extent {
    std::uint32_t number;
    std::int64_t starting_offset;
    std::int64_t length;
};

// Copies a layout out as the system does: whole, or the error and no word on
// the size needed.
bool give_layout(const std::vector<std::uint8_t>& layout, void* out, std::uint32_t out_size, std::uint32_t* returned) {
    // On failure *returned is left alone; device_io_control() has set it to 0 by then.
    if (out_size < layout.size()) {
        win32::set_last_error(win32::error_insufficient_buffer);
        return false;
    }
    std::memcpy(out, layout.data(), layout.size());
    *returned = static_cast<std::uint32_t>(layout.size());
    return true;
}

}  // namespace

// One image as the run holds it, and what was read of its layout, each part
// read at its first use (a part that throws is read again when next asked).
struct image_device_api::opened_image {
    opened_image(std::unique_ptr<host_file> opened, std::vector<std::string> named)
        : file(std::move(opened)), other_files(std::move(named)) {}

    std::unique_ptr<host_file> file;
    std::vector<std::string> other_files;  // opened beside the image, in order

    // Like gpt() and boot_records(), this locks the mutex for itself and returns a copy, so the
    // caller uses the result without the lock. If the read throws, the optional stays empty.
    bool protective() {
        const std::lock_guard lock(mutex);
        if (!protective_) protective_ = has_protective_mbr(*file);
        return *protective_;
    }
    gpt_layout gpt() {
        const std::lock_guard lock(mutex);
        if (!gpt_) gpt_ = read_gpt_layout(*file);
        return *gpt_;
    }
    std::vector<layout_entry> boot_records() {
        const std::lock_guard lock(mutex);
        if (!boot_records_) boot_records_ = read_image_layout(*file);
        return *boot_records_;
    }

    // The partitions as the system numbers them: those of the GUID partition
    // table when the boot record protects one that can be read, else the boot records'.
    std::vector<partition_extent> partitions() {
        std::vector<partition_extent> found;
        if (protective()) {
            const gpt_layout table = gpt();
            if (table.found) {
                // last_lba is part of the partition, hence the + 1. With 512-byte sectors, first
                // 2048 and last 4095 give offset 1048576 and length 2048 * 512 = 1048576.
                for (const gpt_partition& p : table.partitions)
                    found.push_back(
                        {p.number, static_cast<std::int64_t>(p.entry.first_lba * table.sector_size),
                         static_cast<std::int64_t>((p.entry.last_lba - p.entry.first_lba + 1) * table.sector_size)});
                return found;
            }
        }
        // Also reached when the boot record is protective but no sound table was found. Entries
        // numbered 0, such as empty slots and containers, are no partitions to open.
        for (const layout_entry& e : boot_records())
            if (e.number != 0) found.push_back({e.number, e.starting_offset, e.length});
        return found;
    }

    // The logical sector size a drive holding the image would report: that of
    // its GUID partition table, else 512.
    std::uint32_t sector_size() { return protective() ? gpt().sector_size : gpt_sector_size; }

private:
    std::mutex mutex;
    std::optional<bool> protective_;
    std::optional<gpt_layout> gpt_;
    std::optional<std::vector<layout_entry>> boot_records_;
};

image_device_api::image_device_api(std::vector<std::string> images, program_mode mode, container::file_opener open)
    : images_(std::move(images)), mode_(mode), open_file_(std::move(open)) {}

// A container's damage or a locked file is thrown with its own text: the reason
// matters more than the drive scan going on past it.
std::unique_ptr<host_file> image_device_api::open_image_file(std::size_t index, std::vector<std::string>& other_files) {
    const std::string& path = images_[index];
    if (!open_file_) {
        if (mode_ == program_mode::classic) return host_file::open_read(path);
        return container::open_disk_image(path, image_options_, &other_files);
    }
    auto file = open_file_(path);
    if (!file || mode_ == program_mode::classic) return file;
    return container::open_disk_image(std::move(file), path, open_file_, image_options_, &other_files);
}

// None when the image cannot be opened (the reason in win32::last_error()).
std::shared_ptr<image_device_api::opened_image> image_device_api::image(std::size_t index) {
    // Held while the file is opened, so two threads asking for the same image cannot open it
    // twice. A failure is not remembered: the next call tries again.
    const std::lock_guard lock(images_mutex_);
    const auto held = opened_.find(index);
    if (held != opened_.end()) return held->second;
    std::vector<std::string> other_files;
    auto file = open_image_file(index, other_files);
    if (!file) return nullptr;
    auto opened = std::make_shared<opened_image>(std::move(file), std::move(other_files));
    opened_.emplace(index, opened);
    return opened;
}

void image_device_api::remove_last_image() {
    if (images_.empty()) return;
    images_.pop_back();
    const std::lock_guard lock(images_mutex_);
    // After pop_back, size() is the index of the image removed: with three images, 2. Only the
    // shared entry goes; a handle still open on the image holds its own reference and goes on
    // reading.
    opened_.erase(images_.size());
}

// Unlike create_file(), which returns an invalid handle, this throws when the image cannot be
// opened. An index out of range or classic mode gives an empty text.
std::string image_device_api::image_kind(std::size_t index) {
    if (index >= images_.size() || mode_ == program_mode::classic) return {};
    const auto opened = image(index);
    if (!opened) throw win32::win32_error("cannot open the image file '" + images_[index] + "'");
    return container::container_text(opened->file->kind(), images_[index], opened->other_files);
}

image_device_api::~image_device_api() = default;

win32::handle_t image_device_api::create_file(const std::string& path, std::uint32_t) {
    // The drive prefix begins with the device prefix, so it has to be tested first; otherwise
    // "\\.\PhysicalDrive0" would be looked up among the DOS names. A bad drive number fails here
    // and does not fall through to them.
    if (starts_with(path, drive_prefix)) {
        std::size_t index = 0;
        if (!parse_decimal(path.substr(std::strlen(drive_prefix)), index)) {
            win32::set_last_error(win32::error_file_not_found);
            return win32::invalid_handle_value;
        }
        return open_drive(index);
    }
    if (starts_with(path, device_prefix)) {
        const auto named = dos_devices_.find(path.substr(std::strlen(device_prefix)));
        if (named != dos_devices_.end()) return open_partition(named->second);
    }
    win32::set_last_error(win32::error_file_not_found);
    return win32::invalid_handle_value;
}

win32::handle_t image_device_api::open_drive(std::size_t index) {
    if (index >= images_.size()) {
        win32::set_last_error(win32::error_file_not_found);
        return win32::invalid_handle_value;
    }
    auto opened = image(index);
    // image() has left the reason in the last error, so none is set here.
    if (!opened) return win32::invalid_handle_value;
    open_device device;
    // The size must be taken before the move below empties the pointer.
    device.limit = static_cast<std::int64_t>(opened->file->size());
    device.image = std::move(opened);
    return keep_open(std::move(device));
}

win32::handle_t image_device_api::keep_open(open_device device) {
    const std::lock_guard lock(open_mutex_);
    // Handles count up and are not reused, so a closed one does not come to mean another device.
    const win32::handle_t handle = next_handle_++;
    open_.emplace(handle, std::move(device));
    return handle;
}

win32::handle_t image_device_api::open_partition(const std::string& target) {
    unsigned drive = 0, number = 0;
    char tail = 0;
    // The %c catches trailing text: "\Device\Harddisk0\Partition1" converts 2 fields, while
    // "Partition1x" at its end converts 3 and is refused.
    if (std::sscanf(target.c_str(), "\\Device\\Harddisk%u\\Partition%u%c", &drive, &number, &tail) != 2 ||
        drive >= images_.size()) {
        win32::set_last_error(win32::error_file_not_found);
        return win32::invalid_handle_value;
    }
    auto opened = image(drive);
    if (!opened) return win32::invalid_handle_value;
    for (const partition_extent& entry : opened->partitions()) {
        if (entry.number != number) continue;
        open_device device;
        device.whole_drive = false;
        device.base = entry.starting_offset;
        device.limit = entry.length;
        // Moving the pointer inside the loop is sound because the loop runs over a list of its
        // own, not over the image, and the return follows at once.
        device.image = std::move(opened);
        return keep_open(std::move(device));
    }
    win32::set_last_error(win32::error_file_not_found);
    return win32::invalid_handle_value;
}

// The lock covers the lookup only, and callers use the pointer after it is released. So a handle
// must not be closed while a call on it is running, and open_ must keep its entries in place when
// others are added.
image_device_api::open_device* image_device_api::find(win32::handle_t handle) {
    const std::shared_lock lock(open_mutex_);
    const auto found = open_.find(handle);
    if (found == open_.end()) {
        win32::set_last_error(win32::error_invalid_handle);
        return nullptr;
    }
    return &found->second;
}

bool image_device_api::device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                                         std::uint32_t* returned) {
    open_device* device = find(handle);
    if (!device) return false;
    *returned = 0;
    // Control codes are answered for whole drives; a partition handle gets the error for an
    // unsupported function.
    if (!device->whole_drive) {
        win32::set_last_error(error_invalid_function);
        return false;
    }
    if (code == win32::ioctl_disk_get_drive_geometry || code == win32::ioctl_disk_get_drive_geometry_ex) {
        const bool ex = code == win32::ioctl_disk_get_drive_geometry_ex;
        const std::uint32_t size = ex ? win32::disk_geometry_ex_size : win32::disk_geometry_size;
        if (out_size < size) {
            win32::set_last_error(win32::error_insufficient_buffer);
            return false;
        }
        // A fixed disk of 255 heads and 63 sectors per track, as drives report.
        auto* p = static_cast<std::uint8_t*>(out);
        // Clears the whole structure first, so that fields not stored below read as zero.
        std::memset(p, 0, size);
        host_file& file = *device->image->file;
        const std::uint32_t sector = device->image->sector_size();
        // The division drops a partial cylinder: 1 GiB of 512-byte sectors gives 1073741824 /
        // 8225280 = 130. The geometry alone thus understates the size, and the extended form adds
        // the exact one.
        const std::uint64_t cylinders = file.size() / (255u * 63u * sector);
        store_le32(p, static_cast<std::uint32_t>(cylinders));
        store_le32(p + 4, static_cast<std::uint32_t>(cylinders >> 32));
        store_le32(p + 8, 12);
        store_le32(p + 12, 255);
        store_le32(p + 16, 63);
        store_le32(p + win32::disk_geometry_bytes_per_sector, sector);
        if (ex) store_le64(p + win32::disk_geometry_ex_disk_size, file.size());
        *returned = size;
        return true;
    }
    // The older layout comes from the boot records even when they protect a GUID partition table;
    // only the extended code reports that table.
    if (code == win32::ioctl_disk_get_drive_layout)
        return give_layout(encode_drive_layout(device->image->boot_records(), 0), out, out_size, returned);
    if (code == win32::ioctl_disk_get_drive_layout_ex) {
        if (!device->image->protective())
            return give_layout(encode_drive_layout_ex(device->image->boot_records(), 0), out, out_size, returned);
        const gpt_layout table = device->image->gpt();
        // A protective record without a sound table is an error here, whereas partitions() falls
        // back to the boot records.
        if (!table.found) {
            win32::set_last_error(win32::error_disk_corrupt);
            return false;
        }
        return give_layout(encode_drive_layout_ex(table), out, out_size, returned);
    }
    win32::set_last_error(error_invalid_function);
    return false;
}

// Only the removal flag is looked at. Defining a name again replaces its target, and removal goes
// by name alone. create_file() resolves the target while opening, so a handle outlives the name it
// was opened by.
bool image_device_api::define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) {
    if (flags & win32::ddd_remove_definition) {
        if (dos_devices_.erase(name) == 0) {
            win32::set_last_error(win32::error_file_not_found);
            return false;
        }
        return true;
    }
    dos_devices_[name] = target;
    return true;
}

bool image_device_api::set_file_pointer(win32::handle_t handle, std::int64_t position) {
    open_device* device = find(handle);
    if (!device) return false;
    if (position < 0) {
        win32::set_last_error(win32::error_negative_seek);
        return false;
    }
    // A position past the end is accepted; the read that follows it fails.
    device->position = position;
    return true;
}

bool image_device_api::read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) {
    *read = 0;
    open_device* device = find(handle);
    if (!device) return false;
    // A failed read leaves the position where it was and *read at 0.
    if (!read_device(*device, device->position, buffer, length, read)) return false;
    device->position += *read;
    return true;
}

bool image_device_api::read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                                    std::uint32_t* read) {
    *read = 0;
    open_device* device = find(handle);
    if (!device) return false;
    if (position < 0) {
        win32::set_last_error(win32::error_negative_seek);
        return false;
    }
    // Leaves the handle's stored position alone, so such reads on one handle do not disturb each
    // other's place.
    return read_device(*device, position, buffer, length, read);
}

bool image_device_api::read_device(open_device& device, std::int64_t position, void* buffer, std::uint32_t length,
                                   std::uint32_t* read) {
    // A device ends where its range ends, and so does the image file under it:
    // a read past either end fails instead of returning what is not there.
    if (position + static_cast<std::int64_t>(length) > device.limit) {
        win32::set_last_error(win32::error_handle_eof);
        return false;
    }
    std::uint32_t got = 0;
    // Positions count from the device's start, so the base is added: in a partition at 1048576,
    // position 1024 is byte 1049600 of the image.
    if (!device.image->file->read_at(static_cast<std::uint64_t>(device.base + position), buffer, length, &got))
        return false;
    // Reached when the partition table claims more than the image holds. *read stays 0, though the
    // buffer may already have some bytes.
    if (got < length) {
        win32::set_last_error(win32::error_handle_eof);
        return false;
    }
    *read = got;
    return true;
}

void image_device_api::close_handle(win32::handle_t handle) {
    const std::lock_guard lock(open_mutex_);
    // Drops the device's share of the image; the file stays open while opened_ or another handle
    // holds it. An unknown handle is ignored.
    open_.erase(handle);
}
