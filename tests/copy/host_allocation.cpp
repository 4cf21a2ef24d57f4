// Allocated bytes of host files, through each platform's own call.
#include "tests/copy/host_allocation.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace copy_test {

#ifdef _WIN32
// Asks the file system for the space given to a file, not for its length, so a sparse file shows
// less than its size; both versions take the path in UTF-8 and return -1 on failure.
std::int64_t allocated_bytes(const std::string& path) {
    // The length -1 makes the count include the terminating zero.
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return -1;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    FILE_STANDARD_INFO info{};
    const BOOL ok = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
    CloseHandle(file);
    return ok ? static_cast<std::int64_t>(info.AllocationSize.QuadPart) : -1;
}
#else
std::int64_t allocated_bytes(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    // st_blocks counts units of 512 bytes, whatever the file system's block size.
    return static_cast<std::int64_t>(status.st_blocks) * 512;
}
#endif

}  // namespace copy_test
