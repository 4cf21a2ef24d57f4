/*
 * Hands the last-error value straight to and from Windows, and copies the system's message for a
 * code into a string.
 */
#include <windows.h>

#include "base/last_error.h"

namespace win32 {

std::uint32_t last_error() noexcept { return GetLastError(); }

void set_last_error(std::uint32_t code) noexcept { SetLastError(code); }

std::string system_error_text(std::uint32_t code) {
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own allocation, hence the cast of
    // &buffer. IGNORE_INSERTS leaves marks like %1 alone, as no arguments are given.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, code, 0x400, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text =
        (length != 0 && buffer != nullptr) ? std::string(buffer, length) : std::string("Unknown error\n");
    if (buffer != nullptr) LocalFree(buffer);
    return text;
}

}  // namespace win32
