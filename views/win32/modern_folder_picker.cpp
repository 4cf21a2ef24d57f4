// modern_folder_picker: IFileOpenDialog with FOS_PICKFOLDERS.
#include "views/win32/modern_folder_picker.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "base/wide_text.h"
#include "kit/com_ptr.h"

namespace {

// The shell item of a folder that still exists; empty for anything else.
kit::com_ptr<IShellItem> existing_folder(const std::string& path) {
    kit::com_ptr<IShellItem> item;
    // The length is checked in UTF-8 bytes, of which there are never fewer than UTF-16 units, so
    // the converted path is within the limit too.
    if (path.empty() || path.size() > 32767) return item;
    const std::wstring wide = wide_of(path, CP_UTF8);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test alone would accept a
    // missing path.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return item;
    if (FAILED(SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(item.put()))))
        item.reset();
    return item;
}

}  // namespace

// Needs COM initialised on the calling thread. An empty result means either that the user
// cancelled or that a step failed.
std::optional<std::string> pick_copy_target(HWND owner, const std::string& start) {
    kit::com_ptr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.put()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the dialog's defaults instead of replacing them. FOS_FORCEFILESYSTEM matters below,
    // where the choice is read as a file system path.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(copy_target_title);
    dialog->SetOkButtonLabel(copy_target_button);
    if (kit::com_ptr<IShellItem> folder = existing_folder(start)) dialog->SetFolder(folder.get());
    if (dialog->Show(owner) != S_OK) return std::nullopt;
    kit::com_ptr<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.put()))) return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
    // A path typed in the dialog's box may come back with "." or ".." in it.
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    // The call returns 0 on failure and the size it needs when the buffer is too small; both leave
    // `full` empty, and the dialog's path is used as it came. "C:\a\..\b" gives length 4, "C:\b".
    full.resize(length > 0 && length < full.size() ? length : 0);
    std::string result = utf8_of(full.empty() ? std::wstring(path) : full);
    // The shell allocated the path and the caller frees it, after the text has been copied into
    // `result`.
    CoTaskMemFree(path);
    // No separator at the end but a drive root's ("C:\\").
    while (result.size() > 3 && result.back() == '\\') result.pop_back();
    // UTF-8, as existing_folder expects, so the result can serve as a later `start`.
    return result;
}
