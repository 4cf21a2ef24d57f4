// folder_browser: the browser, the path of its choice, the item list freed by the shell's allocator.
#include "views/win32/folder_browser.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

int CALLBACK leave_as_it_is(HWND, UINT, LPARAM, LPARAM) { return 0; }

// The shell's dialogs want COM on the calling thread; this one leaves it as it found it.
class com_scope {
public:
    com_scope() noexcept : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~com_scope() {
        if (initialised_) CoUninitialize();
    }
    com_scope(const com_scope&) = delete;
    com_scope& operator=(const com_scope&) = delete;

private:
    bool initialised_;
};

}  // namespace

std::optional<std::string> browse_for_folder(HWND owner) {
    com_scope com;
    char display_name[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = display_name;
    info.lpszTitle = nullptr;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = leave_as_it_is;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return std::nullopt;
    char path[MAX_PATH] = {};
    const bool has_path = SHGetPathFromIDListA(chosen, path) != FALSE;
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator))) {
        allocator->Free(chosen);
        allocator->Release();
    }
    if (!has_path) return std::nullopt;
    return std::string(path);
}
