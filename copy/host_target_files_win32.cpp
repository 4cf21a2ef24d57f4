// The target file system on Windows: the Win32 calls themselves.
#include <windows.h>

#include "copy/host_target_files.h"

namespace {

HANDLE native(win32::handle_t file) noexcept { return reinterpret_cast<HANDLE>(file); }

}  // namespace

bool host_target_files::create_directory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

win32::handle_t host_target_files::create_file(const std::string& path, creation_mode mode) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    static_cast<DWORD>(mode), FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win32::invalid_handle_value;
    return reinterpret_cast<win32::handle_t>(file);
}

bool host_target_files::write_file(win32::handle_t file, const void* data, std::uint32_t length,
                                   std::uint32_t* written) {
    DWORD put = 0;
    const BOOL ok = WriteFile(native(file), data, length, &put, nullptr);
    *written = put;
    return ok != FALSE;
}

bool host_target_files::set_end_of_file(win32::handle_t file) {
    return SetEndOfFile(native(file)) != FALSE;
}

bool host_target_files::set_last_write_time(win32::handle_t file, std::uint64_t filetime) {
    FILETIME last_write;
    last_write.dwLowDateTime = static_cast<DWORD>(filetime & 0xFFFFFFFFu);
    last_write.dwHighDateTime = static_cast<DWORD>(filetime >> 32);
    return SetFileTime(native(file), nullptr, nullptr, &last_write) != FALSE;
}

void host_target_files::close_handle(win32::handle_t file) { CloseHandle(native(file)); }

bool host_target_files::delete_file(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}
