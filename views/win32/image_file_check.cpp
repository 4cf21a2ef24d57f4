// image_file_check: the checks through the wide calls, the reasons in words.
#include "views/win32/image_file_check.h"

#include <windows.h>

#include "base/wide_text.h"

namespace {

std::string system_text(DWORD code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // through the cast pointer, so it has to be released with LocalFree.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length ? utf8_of(std::wstring_view(text, length)) : std::string();
    if (text) LocalFree(text);
    // System messages end in a line break, which would split the sentence they are put into. A
    // code without any text comes out as its number, such as "Windows error 1234".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason.empty() ? "Windows error " + std::to_string(code) : reason;
}

std::string reason_of(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: return "the file does not exist";
        case ERROR_ACCESS_DENIED: return "you have no permission to read the file";
        case ERROR_SHARING_VIOLATION: return "another program has the file open and does not share it";
        default: return system_text(code);
    }
}

}  // namespace

std::optional<std::string> image_file_problem(const std::string& path) {
    const std::wstring wide = wide_of(path, CP_UTF8);
    if (wide.empty()) return "the file does not exist";
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return reason_of(GetLastError());
    // Tested before the open, because CreateFileW without backup semantics refuses a folder with
    // "access denied", and the user would be told of a missing permission instead.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "this is a folder, not a disk image file";
    // Identification only, as every image file is opened: a share or pipe at the far end cannot act as the user.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (file == INVALID_HANDLE_VALUE) return reason_of(GetLastError());
    LARGE_INTEGER size{};
    const bool sized = GetFileSizeEx(file, &size);
    CloseHandle(file);
    // Only a size that was really read counts as empty; if the query fails, the file passes.
    // Passing means no more than that the file opened for reading just now: its contents are not
    // looked at.
    if (sized && size.QuadPart == 0) return "the file is empty";
    return std::nullopt;
}
