// Modification times of host files, through each platform's own call.
#include "tests/copy/host_file_time.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <sys/stat.h>
#endif

namespace copy_test {

#ifdef _WIN32
// Reads a file's or folder's time of last change and returns it in Unix seconds; both versions
// give -1 on failure, which is also the time one second before 1970.
std::int64_t modification_time(const std::string& path) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return -1;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    // The backup flag is what lets CreateFileW open a folder.
    const HANDLE file =
        CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    FILETIME written{};
    const BOOL ok = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    if (!ok) return -1;
    const auto units =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(written.dwHighDateTime) << 32 | written.dwLowDateTime);
    // FILETIME counts 100 ns units from 1601. Dividing before subtracting keeps earlier times
    // right: 0 units give -11644473600.
    return units / 10'000'000 - 11'644'473'600;
}
#else
std::int64_t modification_time(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    return static_cast<std::int64_t>(status.st_mtime);
}
#endif

}  // namespace copy_test
