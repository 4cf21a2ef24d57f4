// image_device_api: disk-image files standing in for the physical drives.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/program_mode.h"
#include "disk/container/disk_image.h"
#include "disk/device_api.h"
#include "disk/host_file.h"
#include "disk/mbr_layout.h"

// Drive N is the N-th image of the list. A partition device named through
// define_dos_device ("\Device\HarddiskD\PartitionP") is the byte range of
// image D that partition number P covers: in the GUID partition table when
// the image has one, else in its boot records. Both layout requests are
// answered, the older one from the boot records alone. Both geometry requests
// give 4096-byte sectors for an image whose GUID partition table counts them
// so, as the drive it was written on would. In modern mode an image may be a
// virtual machine's disk (VHDX, VHD, VMDK, VDI, QCOW2): the drive is the guest
// disk it holds; classic mode reads every file as a raw image. Positioned
// reads of open handles may come from several threads at once, also while
// another handle opens.
//
// Each image is opened once for the run, with the files it names (parents,
// extents), at the first handle that needs it, and its boot records and GUID
// partition table are read once: the drive's handles, its partitions' and
// those of logical volumes on it all read the one open image.
class image_device_api final : public device_api {
public:
    // open, when given, opens the image files and every file they name, in
    // place of the host's own open (a test counts the opens through it).
    explicit image_device_api(std::vector<std::string> images, program_mode mode = program_mode::classic,
                              container::file_opener open = {});
    ~image_device_api() override;

    win32::handle_t create_file(const std::string& path, std::uint32_t share_mode) override;
    bool device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                           std::uint32_t* returned) override;
    bool define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) override;
    bool set_file_pointer(win32::handle_t handle, std::int64_t position) override;
    bool read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) override;
    bool read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                      std::uint32_t* read) override;
    void close_handle(win32::handle_t handle) override;

    std::size_t open_handle_count() const {
        const std::lock_guard lock(open_mutex_);
        return open_.size();
    }
    // Images added while the program runs: the next drive, and its removal
    // again when it gave no drive (the image closed with it).
    void add_image(std::string path) { images_.push_back(std::move(path)); }
    void remove_last_image();
    std::size_t image_count() const noexcept { return images_.size(); }
    // Files the user allowed images to name outside their folders, for this run.
    void set_image_options(container::image_open_options options) { image_options_ = std::move(options); }
    void allow_image_path(std::string path) { image_options_.allowed_paths.push_back(std::move(path)); }
    const container::image_open_options& image_options() const noexcept { return image_options_; }
    // The container of image N ("dynamic VHDX"), empty for a raw image. In
    // modern mode this opens the image (kept for the handles to come), and so
    // throws what opening it throws.
    std::string image_kind(std::size_t index);
    // The path image N was given as; empty past the last.
    std::string image_path(std::size_t index) const { return index < images_.size() ? images_[index] : std::string(); }

private:
    struct opened_image;
    struct open_device {
        std::shared_ptr<opened_image> image;
        bool whole_drive = true;
        std::int64_t base = 0;
        std::int64_t limit = 0;
        std::int64_t position = 0;
    };

    win32::handle_t open_drive(std::size_t index);
    win32::handle_t open_partition(const std::string& target);
    open_device* find(win32::handle_t handle);
    win32::handle_t keep_open(open_device device);
    static bool read_device(open_device& device, std::int64_t position, void* buffer, std::uint32_t length,
                            std::uint32_t* read);
    std::shared_ptr<opened_image> image(std::size_t index);
    std::unique_ptr<host_file> open_image_file(std::size_t index, std::vector<std::string>& other_files);

    std::vector<std::string> images_;
    program_mode mode_;
    container::file_opener open_file_;
    // The images opened so far, by drive number; each stays open for the run.
    std::mutex images_mutex_;
    std::map<std::size_t, std::shared_ptr<opened_image>> opened_;
    container::image_open_options image_options_;
    std::map<std::string, std::string> dos_devices_;
    // Guards the handles, not the devices: a device stays where it is until
    // its handle is closed, and its file reads at positions given with each call.
    // Shared by the reads, which look their handle up on every call from many threads.
    mutable std::shared_mutex open_mutex_;
    std::map<win32::handle_t, open_device> open_;
    win32::handle_t next_handle_ = 0x100;
};
