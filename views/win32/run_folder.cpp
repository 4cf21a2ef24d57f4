// run_folder: the per-run temp folder, its lock file and the deletion of leftovers.
#include "views/win32/run_folder.h"

#include <string>

namespace {

// Gives each run its own folder below a shared parent, made by the first slot and removed with its
// contents by the destructor. An unshared open handle on the lock file marks a folder as in use,
// and the leftover sweep tests that mark by trying to delete the lock file. Both removals use the
// same recursive delete, which carries on past whatever it cannot remove. The destructor must
// close the lock handle first, or its own folder could not go.
constexpr const wchar_t* lock_name = L"run.lock";
constexpr const wchar_t* run_prefix = L"run-";

bool is_dot_name(const wchar_t* name) { return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2])); }

}  // namespace

bool delete_folder_tree(const std::wstring& folder) {
    bool all = true;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (is_dot_name(found.cFileName)) continue;
            const std::wstring path = folder + L"\\" + found.cFileName;
            // Windows refuses to delete a read-only file, and Open marks its copies read-only, so
            // the attribute is cleared first.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                all = delete_folder_tree(path) && all;
            else
                all = DeleteFileW(path.c_str()) && all;
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it is closed before the folder itself is
        // removed.
        FindClose(search);
    }
    return RemoveDirectoryW(folder.c_str()) && all;
}

void delete_leftover_run_folders(const std::wstring& parent) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((parent + L"\\" + run_prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring folder = parent + L"\\" + found.cFileName;
        // A running program holds its lock file open without sharing: it cannot be deleted then.
        const std::wstring lock = folder + L"\\" + lock_name;
        // A folder without a lock file counts as a leftover too: an earlier delete may have
        // removed the lock and then stopped at another file.
        if (!DeleteFileW(lock.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) continue;
        delete_folder_tree(folder);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring run_folder::default_parent() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring parent(temp, n > 0 && n <= MAX_PATH ? n : 0);
    if (!parent.empty() && parent.back() == L'\\') parent.pop_back();
    return parent + L"\\Fennrook";
}

run_folder::run_folder(std::wstring parent) : parent_(std::move(parent)) {}

run_folder::~run_folder() {
    if (path_.empty()) return;
    lock_.reset();
    delete_folder_tree(path_);
    // The parent goes too when no other run uses it; a failure here means one does.
    RemoveDirectoryW(parent_.c_str());
}

bool run_folder::create() {
    CreateDirectoryW(parent_.c_str(), nullptr);
    // The tick count keeps names apart when a process id comes round again, as in
    // `run-1234-567890`.
    const std::wstring folder = parent_ + L"\\" + run_prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64());
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
    HANDLE lock = CreateFileW((folder + L"\\" + lock_name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        RemoveDirectoryW(folder.c_str());
        return false;
    }
    lock_.reset(lock);
    // Set last, so that after a failure the path stays empty and the next new_slot tries again.
    path_ = folder;
    return true;
}

std::wstring run_folder::new_slot() {
    if (path_.empty() && !create()) return {};
    // A folder per file lets two files of the same name be open in one run; the first is `1`.
    const std::wstring slot = path_ + L"\\" + std::to_wstring(++slots_);
    return CreateDirectoryW(slot.c_str(), nullptr) ? slot : std::wstring();
}
