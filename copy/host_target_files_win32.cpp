// The target file systems of Windows: the one factory, and the calls on open
// files that both share.
#include <windows.h>
#include <winioctl.h>

#include "base/wide_text.h"
#include "copy/win32_target_files.h"

namespace {

// Opens, writes, dates, closes and deletes a copy's target files through the wide Windows calls.
// When create_target meets an existing file under create_always, it opens a temporary file beside
// it and records the pair in replacements_. set_last_write_time marks that record finished, and
// close_handle then renames the temporary file over the old one, or deletes it if unfinished.
// Callers learn the cause of a failure from the thread's last error, so cleanup calls are
// bracketed by GetLastError and SetLastError.
HANDLE native(win32::handle_t file) noexcept { return reinterpret_cast<HANDLE>(file); }

// What Windows itself writes for a file from the Internet zone.
constexpr char zone_identifier_text[] = "[ZoneTransfer]\r\nZoneId=3\r\n";

// A target that keeps no streams (FAT) refuses the name: the file is left unmarked.
void mark_from_internet(const std::wstring& file) {
    const HANDLE stream = CreateFileW((file + L":Zone.Identifier").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stream == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    // The length leaves out the terminating null: 27 bytes of array, 26 written. The result is
    // ignored, so a failed mark never fails the copy.
    WriteFile(stream, zone_identifier_text, sizeof zone_identifier_text - 1, &written, nullptr);
    CloseHandle(stream);
}

}  // namespace

std::unique_ptr<host_file_system> make_host_file_system(program_mode mode, zone_mark mark) {
    if (mode == program_mode::modern) return std::make_unique<wide_target_files>(mark);
    // The zone mark has no effect in this mode.
    return std::make_unique<ansi_target_files>();
}

bool win32_target_handles::write_file(win32::handle_t file, const void* data, std::uint32_t length,
                                      std::uint32_t* written) {
    DWORD put = 0;
    const BOOL ok = WriteFile(native(file), data, length, &put, nullptr);
    *written = put;
    return ok != FALSE;
}

// Cuts or extends the file at its current position, so set_position must come first.
bool win32_target_handles::set_end_of_file(win32::handle_t file) { return SetEndOfFile(native(file)) != FALSE; }

// Takes ownership of a valid handle and closes it even when setting the time fails.
bool win32_target_handles::set_time_and_close(win32::handle_t folder, std::uint64_t filetime) {
    if (folder == win32::invalid_handle_value) return false;
    const bool ok = set_last_write_time(folder, filetime);
    const DWORD code = GetLastError();
    CloseHandle(native(folder));
    SetLastError(code);
    return ok;
}

bool win32_target_handles::set_last_write_time(win32::handle_t file, std::uint64_t filetime) {
    // Reaching this call counts as written completely, whatever SetFileTime then returns. Folder
    // handles have no record and pass through unchanged.
    replacements_.finish(file);
    FILETIME last_write;
    last_write.dwLowDateTime = static_cast<DWORD>(filetime & 0xFFFFFFFFu);
    last_write.dwHighDateTime = static_cast<DWORD>(filetime >> 32);
    return SetFileTime(native(file), nullptr, nullptr, &last_write) != FALSE;
}

bool win32_target_handles::allow_holes(win32::handle_t file) {
    // No input buffer: the file is made sparse. FAT and others refuse the control code.
    DWORD returned = 0;
    return DeviceIoControl(native(file), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) != FALSE;
}

bool win32_target_handles::set_position(win32::handle_t file, std::uint64_t offset) {
    LARGE_INTEGER distance;
    // An offset of 2^63 or more turns negative here, and the seek fails.
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(native(file), distance, nullptr, FILE_BEGIN) != FALSE;
}

void win32_target_handles::close_handle(win32::handle_t file) {
    CloseHandle(native(file));
    const std::optional<replacement> replaced = replacements_.take(file);
    if (!replaced) return;
    // The handle must be closed by now: it was opened sharing reads only, which would block the
    // rename.
    const std::wstring temporary = wide_of(replaced->temporary, CP_UTF8);
    // The rename replaces a link in the old file's place, never what it leads to.
    if (replaced->finished &&
        MoveFileExW(temporary.c_str(), wide_of(replaced->replaced, CP_UTF8).c_str(), MOVEFILE_REPLACE_EXISTING))
        return;
    const DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    // Keyed by the copy's own path, so that its later delete_target finds the note and leaves the
    // old file alone.
    if (!replaced->finished) replacements_.dropped(replaced->given);
    SetLastError(code);
}

win32::handle_t win32_target_handles::create_target(const std::wstring& full, const std::string& given,
                                                    creation_mode mode, bool mark_zone) {
    std::wstring path = full;
    std::optional<replacement> replacing;
    if (mode == creation_mode::create_always) {
        // Opened for writing, untouched: a file that may not be written fails here as it would have.
        const HANDLE existing = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (existing != INVALID_HANDLE_VALUE) {
            CloseHandle(existing);
            // The separator stays in the folder: for C:\a\b.txt it is at 4, giving C:\a\. Without
            // one the folder is empty.
            const std::size_t separator = full.find_last_of(L'\\');
            const std::string folder = utf8_of(full.substr(0, separator == std::wstring::npos ? 0 : separator + 1));
            const std::string temporary = replacements_.temporary_name(folder, GetCurrentProcessId());
            path = wide_of(temporary, CP_UTF8);
            replacing = replacement{temporary, utf8_of(full), given};
        } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            return win32::invalid_handle_value;
        }
    }
    // CREATE_NEW refuses a leftover file of the same temporary name. Otherwise the enum's values
    // must equal the Windows dispositions.
    const DWORD disposition = replacing ? CREATE_NEW : static_cast<DWORD>(mode);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win32::invalid_handle_value;
    // CREATE_ALWAYS reports ERROR_ALREADY_EXISTS on success over an old file; a fresh temporary
    // file would not, so it is supplied. Saved before marking, which changes the last error.
    const DWORD code = replacing ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : GetLastError();
    if (mark_zone) mark_from_internet(path);
    if (replacing) replacements_.add(reinterpret_cast<win32::handle_t>(file), std::move(*replacing));
    SetLastError(code);
    return reinterpret_cast<win32::handle_t>(file);
}

bool win32_target_handles::delete_target(const std::wstring& full, const std::string& given) {
    // Each note answers one delete, without touching the disk.
    if (replacements_.take_dropped(given)) return true;
    return DeleteFileW(full.c_str()) != FALSE;
}

// The leading :: picks the free function; without it this would call itself forever.
std::string win32_target_handles::utf8_of_ansi(const std::string& name) { return ::utf8_of_ansi(name); }
