// The raw-device calls of the disk layer, as one seam: the Win32 API itself, or
// disk-image files standing in for drives and partitions.
#pragma once
#include <cstdint>
#include <string>

namespace win32 {

using handle_t = std::intptr_t;
inline constexpr handle_t invalid_handle_value = -1;

inline constexpr std::uint32_t file_share_read = 0x1;
inline constexpr std::uint32_t file_share_write = 0x2;
inline constexpr std::uint32_t file_share_delete = 0x4;

inline constexpr std::uint32_t ioctl_disk_get_drive_geometry = 0x00070000;
inline constexpr std::uint32_t ioctl_disk_get_drive_layout = 0x0007400C;

inline constexpr std::uint32_t ddd_raw_target_path = 0x1;
inline constexpr std::uint32_t ddd_remove_definition = 0x2;

// DRIVE_LAYOUT_INFORMATION: an 8-byte header and 32-byte PARTITION_INFORMATION entries.
inline constexpr std::uint32_t layout_header_size = 8;
inline constexpr std::uint32_t layout_entry_size = 32;
inline constexpr std::uint32_t layout_entry_starting_offset = 0;
inline constexpr std::uint32_t layout_entry_length = 8;
inline constexpr std::uint32_t layout_entry_hidden_sectors = 16;
inline constexpr std::uint32_t layout_entry_number = 20;
inline constexpr std::uint32_t layout_entry_type = 24;
// DISK_GEOMETRY: Cylinders, MediaType, TracksPerCylinder, SectorsPerTrack, BytesPerSector.
inline constexpr std::uint32_t disk_geometry_size = 24;
inline constexpr std::uint32_t disk_geometry_bytes_per_sector = 20;

// DISK_GEOMETRY_EX: the DISK_GEOMETRY, DiskSize, then data of the driver's.
inline constexpr std::uint32_t ioctl_disk_get_drive_geometry_ex = 0x000700A0;
inline constexpr std::uint32_t disk_geometry_ex_size = 40;
inline constexpr std::uint32_t disk_geometry_ex_disk_size = 24;

}  // namespace win32

// Each call behaves as its Win32 namesake does, the last-error value included:
// a failure leaves the code in win32::last_error(). Every open is read-only.
class device_api {
public:
    virtual ~device_api() = default;

    // CreateFileA(path, GENERIC_READ, share_mode, no security, OPEN_EXISTING, 0, none).
    virtual win32::handle_t create_file(const std::string& path, std::uint32_t share_mode) = 0;

    // DeviceIoControl with no input buffer.
    virtual bool device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                                   std::uint32_t* returned) = 0;

    virtual bool define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) = 0;

    // SetFilePointer with FILE_BEGIN and both halves of the position.
    virtual bool set_file_pointer(win32::handle_t handle, std::int64_t position) = 0;

    virtual bool read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) = 0;

    // ReadFile at a position given with the call (an OVERLAPPED offset on a
    // handle opened without FILE_FLAG_OVERLAPPED): no position is kept between
    // calls, so threads may read one handle at once where the device allows it.
    // The default positions the handle and reads, for one thread at a time.
    virtual bool read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                              std::uint32_t* read) {
        *read = 0;
        return set_file_pointer(handle, position) && read_file(handle, buffer, length, read);
    }

    virtual void close_handle(win32::handle_t handle) = 0;
};
