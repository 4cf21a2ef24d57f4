// The target file systems of Windows: the one factory, and the calls on open
// files that both share.
#include <windows.h>
#include <winioctl.h>

#include "base/wide_text.h"
#include "copy/win32_target_files.h"

namespace {

HANDLE native(win32::handle_t file) noexcept { return reinterpret_cast<HANDLE>(file); }

}  // namespace

std::unique_ptr<host_file_system> make_host_file_system(program_mode mode) {
    if (mode == program_mode::modern) return std::make_unique<wide_target_files>();
    return std::make_unique<ansi_target_files>();
}

bool win32_target_handles::write_file(win32::handle_t file, const void* data, std::uint32_t length,
                                      std::uint32_t* written) {
    DWORD put = 0;
    const BOOL ok = WriteFile(native(file), data, length, &put, nullptr);
    *written = put;
    return ok != FALSE;
}

bool win32_target_handles::set_end_of_file(win32::handle_t file) { return SetEndOfFile(native(file)) != FALSE; }

bool win32_target_handles::set_time_and_close(win32::handle_t folder, std::uint64_t filetime) {
    if (folder == win32::invalid_handle_value) return false;
    const bool ok = set_last_write_time(folder, filetime);
    const DWORD code = GetLastError();
    CloseHandle(native(folder));
    SetLastError(code);
    return ok;
}

bool win32_target_handles::set_last_write_time(win32::handle_t file, std::uint64_t filetime) {
    FILETIME last_write;
    last_write.dwLowDateTime = static_cast<DWORD>(filetime & 0xFFFFFFFFu);
    last_write.dwHighDateTime = static_cast<DWORD>(filetime >> 32);
    return SetFileTime(native(file), nullptr, nullptr, &last_write) != FALSE;
}

bool win32_target_handles::allow_holes(win32::handle_t file) {
    // No input buffer: the file is made sparse. FAT and others refuse the control code.
    DWORD returned = 0;
    return DeviceIoControl(native(file), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) != FALSE;
}

bool win32_target_handles::set_position(win32::handle_t file, std::uint64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(native(file), distance, nullptr, FILE_BEGIN) != FALSE;
}

void win32_target_handles::close_handle(win32::handle_t file) { CloseHandle(native(file)); }

std::string win32_target_handles::utf8_of_ansi(const std::string& name) { return ::utf8_of_ansi(name); }
