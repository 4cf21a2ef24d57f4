// The modern target file system: the wide calls on full \\?\ paths, the paths
// read as UTF-8.
#include <windows.h>

#include "base/wide_text.h"
#include "copy/target_name.h"
#include "copy/win32_target_files.h"

namespace {

// Turns each UTF-8 path into its long wide form before a Win32 call sees it. Creating and deleting
// files go on to shared helpers, which get the original path too, while directories, lookups and
// folder times are handled here. The folder check first brings the user's folder to UTF-8, as it
// may come in ANSI bytes.
bool starts_with(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The full form with the prefix that lifts MAX_PATH and leaves names as they
// are; the names of a modern copy have nothing for the Win32 layer to mend.
std::wstring long_path(const std::string& utf8_path) {
    const std::wstring path = wide_of(utf8_path, CP_UTF8);
    if (path.empty() || starts_with(path, L"\\\\?\\")) return path;
    // Asked with no buffer, the call returns the size with the closing NUL: 5 for "C:\a", while
    // the second call returns 4.
    const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return path;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
    // A result that no longer fits, as when the current directory changed between the calls, falls
    // back to the path as given.
    if (got == 0 || got >= need) return path;
    full.resize(got);
    if (starts_with(full, L"\\\\.\\")) return full;
    // "\\server\share" loses its two leading backslashes and becomes "\\?\UNC\server\share"; a
    // drive path such as "C:\out" just gets the prefix.
    if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

bool wide_target_files::create_directory(const std::string& path) {
    return CreateDirectoryW(long_path(path).c_str(), nullptr) != FALSE;
}

win32::handle_t wide_target_files::create_file(const std::string& path, creation_mode mode) {
    return create_target(long_path(path), path, mode, mark_ == zone_mark::internet);
}

bool wide_target_files::delete_file(const std::string& path) { return delete_target(long_path(path), path); }

std::optional<existing_item> wide_target_files::find_existing(const std::string& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(long_path(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    // Only the first match matters, so the search is closed at once; found already holds the data.
    FindClose(search);
    existing_item item;
    item.name = utf8_of(found.cFileName);
    item.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return item;
}

bool wide_target_files::set_directory_time(const std::string& path, std::uint64_t filetime) {
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Backup semantics are what lets CreateFileW open a directory, and the reparse flag opens a
    // link itself rather than the folder it leads to.
    const HANDLE directory = CreateFileW(long_path(path).c_str(), FILE_WRITE_ATTRIBUTES, share_all, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr);
    return set_time_and_close(reinterpret_cast<win32::handle_t>(directory), filetime);
}

bool wide_target_files::folder_exists(const std::string& folder) {
    const std::string utf8 = utf8_folder(folder, [this](const std::string& name) { return utf8_of_ansi(name); });
    const DWORD attributes = GetFileAttributesW(long_path(utf8).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would take a failed
    // call for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
