// modern_copy_questions: the sentences, the sizes and times in the user's formats,
// and the two message boxes.
#include "copy/win32/modern_copy_questions.h"

#include <optional>
#include <string_view>

#include "base/wide_text.h"
#include "copy/file_time.h"
#include "kit/explorer_sizes.h"
#include "kit/notice_box.h"

namespace modern_copy {

namespace {

// Paths of a modern copy are UTF-8 (wide_name); a folder typed into an older box may be in the code page.
std::wstring caption() { return wide_name(kit::notice_caption); }

struct split_path {
    std::wstring folder;
    std::wstring name;
};

split_path split(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {L"", path};
    std::wstring folder = path.substr(0, slash);
    // "C:" alone is the drive's current folder; the root is meant.
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    return {folder, path.substr(slash + 1)};
}

// Explorer's short form, and the exact count beside it when the two differ.
std::wstring size_text(std::uint64_t size) {
    if (size == 1) return L"1 byte";
    if (size < 1024) return byte_count_text(size);
    const std::wstring short_form = short_size_text(size);
    return short_form.empty() ? byte_count_text(size) : short_form + L" (" + byte_count_text(size) + L")";
}

// The local date and time as the user's locale writes them, without seconds.
std::optional<std::wstring> time_text(std::uint64_t filetime) {
    FILETIME utc_file{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&utc_file, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return std::nullopt;
    wchar_t date[80] = {}, time[80] = {};
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 80) ||
        !GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 80))
        return std::nullopt;
    return std::wstring(date) + L" " + time;
}

std::wstring facts_text(std::uint64_t size, std::uint64_t filetime) {
    std::wstring text = size_text(size);
    if (const auto when = time_text(filetime)) text += L", modified " + *when;
    return text;
}

// The existing target as the file system tells it; nothing when it cannot be read.
std::optional<std::wstring> existing_facts(const std::wstring& path) {
    // The long form, so that a path past MAX_PATH can still be asked about.
    std::wstring full = path;
    if (path.size() > 2 && path[1] == L':' && path.rfind(L"\\\\", 0) != 0) full = L"\\\\?\\" + path;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &data) &&
        !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const std::uint64_t filetime =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return facts_text(size, filetime);
}

// The path of the engine's "Can't write file '<path>', because: <reason>"; none
// when the text is not of that form.
std::optional<std::string> written_path(const std::string& failure_text) {
    constexpr std::string_view head = "Can't write file '";
    constexpr std::string_view tail = "', because: ";
    if (failure_text.rfind(head, 0) != 0) return std::nullopt;
    const std::size_t end = failure_text.rfind(tail);
    if (end == std::string::npos || end < head.size()) return std::nullopt;
    return failure_text.substr(head.size(), end - head.size());
}

}  // namespace

std::wstring overwrite_text(const std::string& target_path, const copied_file_facts& source) {
    const std::wstring path = wide_name(target_path);
    const split_path parts = split(path);
    std::wstring text = L"The folder \"" + parts.folder + L"\" already has a file named \"" + parts.name +
                        L"\".\n\nDo you want to replace it with the file being copied?\n\n";
    if (const auto existing = existing_facts(path)) text += L"Existing file: " + *existing + L"\n";
    text += L"File being copied: " + facts_text(source.size, unix_to_filetime(source.mtime)) + L"\n\n";
    text +=
        L"Yes replaces the existing file; No keeps it and does not copy this file. Yes to All and "
        L"No to All do the same for every later file that is already there. Abort stops the copy; the "
        L"files copied so far stay.";
    return text;
}

std::wstring retry_text(const std::string& failure_text) {
    const std::wstring advice =
        L"Free some space on that disk, then choose Retry to go on with this file. Cancel ends the copy: the "
        L"files copied so far stay, and this file is removed.";
    const auto path = written_path(failure_text);
    if (!path) return L"Fennrook could not write a file of the copy.\n\n" + wide_name(failure_text) + L"\n\n" + advice;
    const split_path parts = split(wide_name(*path));
    return L"There is not enough space on the disk to copy \"" + parts.name + L"\" into the folder \"" + parts.folder +
           L"\".\n\n" + advice;
}

std::wstring cancel_text(const std::string& target_folder) {
    return L"The copy to the folder \"" + wide_name(target_folder) +
           L"\" is not finished. Do you want to stop it?\n\nYes stops the copy: the files copied so far stay, "
           L"and the file being copied is removed. No goes on with the copy.";
}

int ask_retry(HWND owner, const std::string& failure_text) {
    const int answer = MessageBoxW(owner, retry_text(failure_text).c_str(), caption().c_str(),
                                   MB_ICONWARNING | MB_RETRYCANCEL | MB_DEFBUTTON1);
    return answer == IDRETRY ? IDRETRY : IDCANCEL;
}

bool confirm_cancel(HWND owner, const std::string& target_folder) {
    return MessageBoxW(owner, cancel_text(target_folder).c_str(), caption().c_str(),
                       MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

}  // namespace modern_copy
