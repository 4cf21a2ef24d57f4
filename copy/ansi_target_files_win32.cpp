// The classic target file system: the ANSI calls, which read the path's bytes
// in the system's code page.
#include <windows.h>

#include "base/wide_text.h"
#include "copy/win32_target_files.h"

bool ansi_target_files::create_directory(const std::string& path) {
    // False also when the directory already exists or its parent is missing.
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

win32::handle_t ansi_target_files::create_file(const std::string& path, creation_mode mode) {
    // Converted with CP_ACP, the code page the ANSI calls normally use, so both kinds of call name
    // the same file.
    return create_target(wide_of(path, CP_ACP), path, mode, false);
}

bool ansi_target_files::delete_file(const std::string& path) { return delete_target(wide_of(path, CP_ACP), path); }

std::optional<existing_item> ansi_target_files::find_existing(const std::string& path) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    // The first match is enough, and its data is already in found.
    FindClose(search);
    existing_item item;
    item.name = found.cFileName;
    item.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A junction sets both flags, so directory alone does not tell a real folder from a link.
    item.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return item;
}

bool ansi_target_files::set_directory_time(const std::string& path, std::uint64_t filetime) {
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Opening a directory needs the backup flag; the reparse flag opens a link itself, not its
    // target.
    const HANDLE directory = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return set_time_and_close(reinterpret_cast<win32::handle_t>(directory), filetime);
}

bool ansi_target_files::folder_exists(const std::string& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    // The failure value has every bit set, the directory bit too, so it must be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
