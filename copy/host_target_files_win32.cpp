// The target file system on Windows: the ANSI calls in classic mode, the wide
// calls on full \\?\ paths in modern mode.
#include <windows.h>

#include "copy/host_target_files.h"
#include "copy/target_name.h"
#include "base/wide_text.h"

namespace {

HANDLE native(win32::handle_t file) noexcept { return reinterpret_cast<HANDLE>(file); }

bool starts_with(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The full form with the prefix that lifts MAX_PATH and leaves names as they
// are; the names of a modern copy have nothing for the Win32 layer to mend.
std::wstring long_path(const std::string& utf8_path) {
    const std::wstring path = wide_of(utf8_path, CP_UTF8);
    if (path.empty() || starts_with(path, L"\\\\?\\")) return path;
    const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return path;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
    if (got == 0 || got >= need) return path;
    full.resize(got);
    if (starts_with(full, L"\\\\.\\")) return full;
    if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

bool host_target_files::create_directory(const std::string& path) {
    if (mode_ == program_mode::classic) return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
    return CreateDirectoryW(long_path(path).c_str(), nullptr) != FALSE;
}

win32::handle_t host_target_files::create_file(const std::string& path, creation_mode mode) {
    const auto disposition = static_cast<DWORD>(mode);
    const HANDLE file = mode_ == program_mode::classic
        ? CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
        : CreateFileW(long_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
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
    if (mode_ == program_mode::classic) return DeleteFileA(path.c_str()) != FALSE;
    return DeleteFileW(long_path(path).c_str()) != FALSE;
}

std::string host_target_files::utf8_of_ansi(const std::string& name) { return ::utf8_of_ansi(name); }

std::optional<existing_item> host_target_files::find_existing(const std::string& path) {
    existing_item item;
    DWORD attributes = 0;
    if (mode_ == program_mode::classic) {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return std::nullopt;
        FindClose(search);
        item.name = found.cFileName;
        attributes = found.dwFileAttributes;
    } else {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(long_path(path).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return std::nullopt;
        FindClose(search);
        item.name = utf8_of(found.cFileName);
        attributes = found.dwFileAttributes;
    }
    item.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return item;
}

bool host_target_files::set_directory_time(const std::string& path, std::uint64_t filetime) {
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE directory = mode_ == program_mode::classic
        ? CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr)
        : CreateFileW(long_path(path).c_str(), FILE_WRITE_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return false;
    const bool ok = set_last_write_time(reinterpret_cast<win32::handle_t>(directory), filetime);
    const DWORD code = GetLastError();
    CloseHandle(directory);
    SetLastError(code);
    return ok;
}

bool host_target_files::folder_exists(const std::string& folder) {
    const DWORD attributes = mode_ == program_mode::classic
        ? GetFileAttributesA(folder.c_str())
        : GetFileAttributesW(
              long_path(utf8_folder(folder, [this](const std::string& name) { return utf8_of_ansi(name); })).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
