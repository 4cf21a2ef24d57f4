// os_version: the operating-system check.
#include "views/win32/os_version.h"

#include <stdexcept>

#include "base/win32_error.h"

namespace {

constexpr DWORD version_record_size = 148;
constexpr DWORD first_supported_major = 4;

}  // namespace

bool check_os_version(version_query query) {
    static_assert(sizeof(OSVERSIONINFOA) == version_record_size);
    OSVERSIONINFOA info{};
    // The query reads this size to learn which structure it was given, so it must be set before
    // the call.
    info.dwOSVersionInfoSize = version_record_size;
    if (!query(&info)) throw win32::win32_error(os_version_unknown_text);
    // Only the major version counts: 4.0 passes, 3.51 throws.
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT || info.dwMajorVersion < first_supported_major)
        throw std::logic_error(os_version_too_old_text);
    return true;
}
