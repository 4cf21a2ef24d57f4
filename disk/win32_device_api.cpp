/*
 * Carries device requests out through Win32, casting win32::handle_t back to HANDLE for each call
 * that takes one. A failure shows as false or win32::invalid_handle_value, with the reason left in
 * GetLastError. The compile-time checks tie the program's own constants and offsets to those of
 * the Windows headers. Data can be read in two ways: set_file_pointer followed by read_file, which
 * depend on the handle's file pointer, or read_file_at, which takes its position with the call.
 */
#include "disk/win32_device_api.h"

#include <windows.h>
#include <winioctl.h>

#include <cstddef>

#include "disk/drive_layout_ex.h"

namespace {

// The offsets the disk layer reads the extended layout at are the system's own.
static_assert(win32::ioctl_disk_get_drive_layout_ex == IOCTL_DISK_GET_DRIVE_LAYOUT_EX);
// PartitionEntry is an array at the end of the structure, so entry i starts at
// layout_ex_header_size + i * layout_ex_entry_size.
static_assert(win32::layout_ex_header_size == offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry));
static_assert(win32::layout_ex_count == offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionCount));
static_assert(win32::layout_ex_entry_size == sizeof(PARTITION_INFORMATION_EX));
static_assert(win32::layout_ex_entry_starting_offset == offsetof(PARTITION_INFORMATION_EX, StartingOffset));
static_assert(win32::layout_ex_entry_length == offsetof(PARTITION_INFORMATION_EX, PartitionLength));
static_assert(win32::layout_ex_entry_number == offsetof(PARTITION_INFORMATION_EX, PartitionNumber));
static_assert(win32::layout_ex_entry_union == offsetof(PARTITION_INFORMATION_EX, Mbr));
// The type and name offsets count from the start of the entry, not of the union, hence the sums.
static_assert(win32::layout_ex_mbr_type ==
              win32::layout_ex_entry_union + offsetof(PARTITION_INFORMATION_MBR, PartitionType));
static_assert(win32::layout_ex_gpt_type ==
              win32::layout_ex_entry_union + offsetof(PARTITION_INFORMATION_GPT, PartitionType));
static_assert(win32::layout_ex_gpt_name == win32::layout_ex_entry_union + offsetof(PARTITION_INFORMATION_GPT, Name));
static_assert(win32::partition_style_gpt == PARTITION_STYLE_GPT && win32::partition_style_mbr == PARTITION_STYLE_MBR);
static_assert(win32::ioctl_disk_get_drive_geometry == IOCTL_DISK_GET_DRIVE_GEOMETRY);
static_assert(win32::ioctl_disk_get_drive_geometry_ex == IOCTL_DISK_GET_DRIVE_GEOMETRY_EX);
static_assert(win32::disk_geometry_size == sizeof(DISK_GEOMETRY));
static_assert(win32::disk_geometry_bytes_per_sector == offsetof(DISK_GEOMETRY, BytesPerSector));
static_assert(win32::disk_geometry_ex_size == sizeof(DISK_GEOMETRY_EX));
static_assert(win32::disk_geometry_ex_disk_size == offsetof(DISK_GEOMETRY_EX, DiskSize));

HANDLE to_native(win32::handle_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

win32::handle_t win32_device_api::create_file(const std::string& path, std::uint32_t share_mode) {
    // Opens for reading only, and only what already exists. FILE_FLAG_OVERLAPPED is left out,
    // which is why the ReadFile calls below wait for their data.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, share_mode, nullptr, OPEN_EXISTING, 0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? win32::invalid_handle_value : reinterpret_cast<win32::handle_t>(handle);
}

bool win32_device_api::device_io_control(win32::handle_t handle, std::uint32_t code, void* out, std::uint32_t out_size,
                                         std::uint32_t* returned) {
    // DWORD is unsigned long, a different type from std::uint32_t, so the count goes through a
    // local. It is handed on after a failure too.
    DWORD bytes = 0;
    const BOOL ok = DeviceIoControl(to_native(handle), code, nullptr, 0, out, out_size, &bytes, nullptr);
    *returned = bytes;
    return ok != FALSE;
}

bool win32_device_api::define_dos_device(std::uint32_t flags, const std::string& name, const std::string& target) {
    return DefineDosDeviceA(flags, name.c_str(), target.c_str()) != FALSE;
}

bool win32_device_api::set_file_pointer(win32::handle_t handle, std::int64_t position) {
    // SetFilePointer takes the position in two halves and treats the low one as unsigned when a
    // high one is given: 6 GiB, 0x180000000, goes in as high 1 and low 0x80000000.
    LONG high = static_cast<LONG>(position >> 32);
    // 0xFFFFFFFF is both the failure value and a valid low half, as for position 0x1FFFFFFFF. Only
    // the last error tells them apart, so a stale one must be cleared first.
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(to_native(handle), static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

bool win32_device_api::read_file(win32::handle_t handle, void* buffer, std::uint32_t length, std::uint32_t* read) {
    DWORD bytes = 0;
    const BOOL ok = ReadFile(to_native(handle), buffer, length, &bytes, nullptr);
    *read = bytes;
    return ok != FALSE;
}

bool win32_device_api::read_file_at(win32::handle_t handle, std::int64_t position, void* buffer, std::uint32_t length,
                                    std::uint32_t* read) {
    // The OVERLAPPED halves are unsigned, so a negative position would become a huge offset. It is
    // refused with an error code set, as for a failed call.
    if (position < 0) {
        *read = 0;
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    // The handle is synchronous: the call returns when the bytes are there.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD bytes = 0;
    // On a synchronous handle this moves the file pointer as well, so a later read_file needs its
    // own set_file_pointer.
    const BOOL ok = ReadFile(to_native(handle), buffer, length, &bytes, &at);
    *read = bytes;
    return ok != FALSE;
}

void win32_device_api::close_handle(win32::handle_t handle) { CloseHandle(to_native(handle)); }
