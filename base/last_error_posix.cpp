/*
 * Stands in for the Windows last-error calls on other systems, so that callers can test the same
 * Win32 codes everywhere. A failed call's errno goes through code_from_errno into a per-thread
 * value, last_error reads it back, and system_error_text looks up its wording. Each code that
 * code_from_errno can return has an entry in known_texts; a new one needs its text added there
 * too.
 */
#include <cerrno>

#include "base/last_error.h"

namespace win32 {
namespace {

// Starts at 0 in each thread, and a code set in one thread is not seen in another.
thread_local std::uint32_t current_code = 0;

struct code_text {
    std::uint32_t code;
    const char* text;
};

// The texts Windows gives for these codes in English, line ends included.
constexpr code_text known_texts[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {4, "The system cannot open the file.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {19, "The media is write protected.\r\n"},
    {21, "The device is not ready.\r\n"},
    {30, "The system cannot read from the specified device.\r\n"},
    {31, "A device attached to the system is not functioning.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {38, "Reached the end of the file.\r\n"},
    {50, "The request is not supported.\r\n"},
    {80, "The file exists.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {112, "There is not enough space on the disk.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {131, "An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {145, "The directory is not empty.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {206, "The filename or extension is too long.\r\n"},
    {1393, "The disk structure is corrupted and unreadable.\r\n"},
};

}  // namespace

std::uint32_t last_error() noexcept { return current_code; }

void set_last_error(std::uint32_t code) noexcept { current_code = code; }

std::string system_error_text(std::uint32_t code) {
    // A code without an entry, such as 7, falls through to the fallback text, which ends in "\n"
    // and not "\r\n".
    for (const auto& entry : known_texts)
        if (entry.code == code) return entry.text;
    return "Unknown error\n";
}

// Several errno values share one code, so the mapping cannot be turned back. Codes written as
// plain numbers here have no named constant in the header, only a text in known_texts.
std::uint32_t code_from_errno(int err) noexcept {
    switch (err) {
        case 0: return 0;
        case ENOENT:
        case ENXIO:
        case ENODEV: return error_file_not_found;
        case ENOTDIR: return error_path_not_found;
        case EACCES:
        case EPERM:
        // Opening a directory as a file is refused on Windows with access denied, so EISDIR maps
        // to that code.
        case EISDIR: return error_access_denied;
        case EROFS: return 19;
        case EBADF: return error_invalid_handle;
        case ENOMEM: return error_not_enough_memory;
        case EIO: return error_read_fault;
        case EMFILE:
        case ENFILE: return 4;
        case EBUSY:
        case ETXTBSY: return 32;
        case EEXIST: return error_file_exists;
        case EINVAL: return error_invalid_parameter;
        // A used-up quota and a file grown too large are reported as a full disk as well.
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return error_disk_full;
        case ENAMETOOLONG: return error_filename_exced_range;
        case ENOTEMPTY: return error_dir_not_empty;
        // An errno not listed, such as ELOOP, still becomes a failure code and never 0, which
        // would read as success.
        default: return 31;
    }
}

// Takes errno as an argument, so the caller can save it before another call changes it. ENOENT,
// for example, leaves 2 for last_error.
void set_last_error_from_errno(int err) noexcept { current_code = code_from_errno(err); }

}  // namespace win32
