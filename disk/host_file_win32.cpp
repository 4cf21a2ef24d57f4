/*
 * Opens files for reading through the wide Windows calls, with paths converted from UTF-8, and
 * tells where an open file or folder really lies. Both ways of opening share open_file(), whose
 * handle passes to a win32_file that closes it. Failures leave their reason in the thread's last
 * error, so the order of closing a handle and setting the error matters.
 */
#include <windows.h>

#include "disk/host_file.h"

#include "base/wide_text.h"

namespace {

// The handle's path with every reparse point followed: "\\?\C:\x" as "C:/x",
// "\\?\UNC\server\share" as "//server/share".
std::string final_path_of(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    // On success the call returns the length without the terminating zero; when the buffer is too
    // small, the size needed with it. A result not below the buffer's size therefore means a
    // second try with a larger one.
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    // The UNC form must be tested first, since the shorter prefix matches it too. Dropping 8
    // characters of "\\?\UNC\server\share" leaves "server\share", which gets its two leading
    // backslashes back.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        path = L"\\\\" + path.substr(8);
    else if (path.rfind(L"\\\\?\\", 0) == 0)
        path = path.substr(4);
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return utf8_of(path);
}

class win32_file final : public host_file {
public:
    win32_file(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
    ~win32_file() override { CloseHandle(handle_); }
    win32_file(const win32_file&) = delete;
    win32_file& operator=(const win32_file&) = delete;

    std::uint64_t size() const override { return size_; }
    std::string final_path() const override { return final_path_of(handle_); }

    bool read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) override {
        // The handle is not opened for overlapped use, so ReadFile still waits for the data; the
        // structure only carries the offset. Offset 0x100000200 becomes Offset 0x200 and
        // OffsetHigh 1.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        if (!ReadFile(handle_, buffer, length, &read, &at)) {
            *got = read;
            // The end of the file is not a failure, just a short read.
            return GetLastError() == ERROR_HANDLE_EOF;
        }
        *got = read;
        return true;
    }

private:
    HANDLE handle_;
    std::uint64_t size_;
};

enum class file_kinds { any, regular_only };

std::unique_ptr<host_file> open_file(const std::string& path, file_kinds kinds) {
    // The wide call: an ANSI code page cannot spell most names a user may give.
    const std::wstring wide = wide_of(path, CP_UTF8);
    // c_str() would end at an embedded zero, and a shorter path than the one given would be
    // opened.
    if (wide.empty() || wide.find(L'\0') != std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    // Identification only: a pipe or share at the far end cannot act as the user.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING,
                                FILE_FLAG_RANDOM_ACCESS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (kinds == file_kinds::regular_only &&
        (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
        // CloseHandle may change the last error, so the reason is set after it; the size failure
        // below saves its code for the same cause.
        CloseHandle(handle);
        SetLastError(ERROR_BAD_FILE_TYPE);
        return nullptr;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) {
        const DWORD code = GetLastError();
        CloseHandle(handle);
        SetLastError(code);
        return nullptr;
    }
    return std::make_unique<win32_file>(handle, static_cast<std::uint64_t>(size.QuadPart));
}

}  // namespace

std::unique_ptr<host_file> host_file::open_read(const std::string& path) { return open_file(path, file_kinds::any); }

std::unique_ptr<host_file> host_file::open_named_file(const std::string& path) {
    return open_file(path, file_kinds::regular_only);
}

std::string host_file::final_folder_path(const std::string& folder) {
    const std::wstring wide = wide_of(folder, CP_UTF8);
    if (wide.empty()) return {};
    // A folder opens for its name only with backup semantics; nothing is read from it.
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::string path = final_path_of(handle);
    CloseHandle(handle);
    return path;
}
