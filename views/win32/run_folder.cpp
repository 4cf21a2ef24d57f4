// run_folder: the per-run temp folder, its lock file and the deletion of leftovers.
#include "views/win32/run_folder.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace {

// Gives each run its own folder below a shared parent, made by the first slot and removed with its
// contents by the destructor. An unshared open handle on the lock file marks a folder as in use,
// and the leftover sweep tests that mark by trying to delete the lock file. Both removals use the
// same recursive delete, which carries on past whatever it cannot remove. The destructor must
// close the lock handle first, or its own folder could not go.
constexpr const wchar_t* lock_name = L"run.lock";
constexpr const wchar_t* run_prefix = L"run-";

bool is_dot_name(const wchar_t* name) { return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2])); }

bool is_reparse_point(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link is deleted as itself: opened as the reparse point and marked for deletion, so
// that nothing it leads to is touched.
bool delete_link(const std::wstring& path) {
    kit::kernel_handle link(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (link.get() == INVALID_HANDLE_VALUE) {
        link.release();
        return false;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(link.get(), FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// The token's user and its default owner (the Administrators group when elevated).
std::vector<std::vector<BYTE>> own_sids() {
    std::vector<std::vector<BYTE>> sids;
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return sids;
    kit::kernel_handle token(raw);
    for (TOKEN_INFORMATION_CLASS what : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        GetTokenInformation(token.get(), what, nullptr, 0, &size);
        std::vector<BYTE> data(size);
        if (size == 0 || !GetTokenInformation(token.get(), what, data.data(), size, &size)) continue;
        PSID sid = what == TokenUser ? reinterpret_cast<TOKEN_USER*>(data.data())->User.Sid
                                     : reinterpret_cast<TOKEN_OWNER*>(data.data())->Owner;
        const auto* bytes = static_cast<const BYTE*>(sid);
        sids.emplace_back(bytes, bytes + GetLengthSid(sid));
    }
    return sids;
}

bool owned_by_us(const std::wstring& folder) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool ours = false;
    for (std::vector<BYTE>& sid : own_sids())
        ours = ours || (owner && EqualSid(owner, sid.data()));
    LocalFree(descriptor);
    return ours;
}

// A folder of ours: a real directory, not a link, that this user owns.
bool is_our_folder(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        is_reparse_point(attributes))
        return false;
    return owned_by_us(folder);
}

// The parent, made by us with access for this user alone; an existing one is used
// only when it is ours, since anyone who could plant a link there could steer the
// deletion of leftovers.
bool make_parent(const std::wstring& parent) {
    std::vector<std::vector<BYTE>> sids = own_sids();
    wchar_t* user = nullptr;
    if (sids.empty() || !ConvertSidToStringSidW(sids.front().data(), &user)) return false;
    const std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + user + L")";
    LocalFree(user);
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof security;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &security.lpSecurityDescriptor, nullptr))
        return false;
    const bool made = CreateDirectoryW(parent.c_str(), &security) != FALSE;
    const DWORD code = GetLastError();
    LocalFree(security.lpSecurityDescriptor);
    if (made) return true;
    if (code != ERROR_ALREADY_EXISTS) {
        SetLastError(code);
        return false;
    }
    if (is_our_folder(parent)) return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

}  // namespace

bool delete_folder_tree(const std::wstring& folder) {
    if (is_reparse_point(GetFileAttributesW(folder.c_str()))) return delete_link(folder);
    bool all = true;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (is_dot_name(found.cFileName)) continue;
            const std::wstring path = folder + L"\\" + found.cFileName;
            if (is_reparse_point(found.dwFileAttributes)) {
                all = delete_link(path) && all;
                continue;
            }
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                all = delete_folder_tree(path) && all;
            else
                all = DeleteFileW(path.c_str()) && all;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(folder.c_str()) && all;
}

void delete_leftover_run_folders(const std::wstring& parent) {
    if (!is_our_folder(parent)) return;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((parent + L"\\" + run_prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || is_reparse_point(found.dwFileAttributes)) continue;
        const std::wstring folder = parent + L"\\" + found.cFileName;
        // Only a folder with our lock file in it is a run's; a running program holds
        // the lock open without sharing, so it cannot be deleted then.
        const std::wstring lock = folder + L"\\" + lock_name;
        const DWORD lock_attributes = GetFileAttributesW(lock.c_str());
        if (lock_attributes == INVALID_FILE_ATTRIBUTES || (lock_attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            is_reparse_point(lock_attributes))
            continue;
        if (!DeleteFileW(lock.c_str())) continue;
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
    if (!make_parent(parent_)) return false;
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
    path_ = folder;
    return true;
}

std::wstring run_folder::new_slot() {
    if (path_.empty() && !create()) return {};
    // A folder per file lets two files of the same name be open in one run; the first is `1`.
    const std::wstring slot = path_ + L"\\" + std::to_wstring(++slots_);
    return CreateDirectoryW(slot.c_str(), nullptr) ? slot : std::wstring();
}
