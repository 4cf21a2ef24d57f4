// explorer_menus: modern mode's Help > Read me, the About box's words, a
// folder's Open from its context menu, and the one word a volume has for the
// user (a journal replayed in memory, a log not replayed, a checksum refused).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "base/wide_text.h"
#include "resources/resource_ids.h"
#include "views/win32/explorer_views.h"
#include "volume/mounted_volume.h"

namespace {

constexpr const char* modern_about_text =
    "Fennrook reads ext2, ext3, ext4, XFS and Btrfs volumes, also inside LVM2 and LUKS1 or LUKS2, on drives, "
    "disk images and VHD, VHDX, VMDK, VDI and QCOW2 disks, and never writes to them. It is provided \"as is\", "
    "without warranty of any kind. Use it at your own risk: its maker is not liable for any loss of data or "
    "other damage that comes from its use.";

// The folder the program runs from, with its last backslash.
std::wstring program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

const char* explorer_views::about_text() const {
    return policy_.explorer_words ? modern_about_text : nullptr;
}

void explorer_views::add_help_menu_item() {
    HMENU help = frame_->main_menu ? GetSubMenu(frame_->main_menu, GetMenuItemCount(frame_->main_menu) - 1) : nullptr;
    if (!help) return;
    InsertMenuW(help, 0, MF_BYPOSITION | MF_STRING, ID_HELP_README, read_me_menu_text);
    InsertMenuW(help, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void explorer_views::open_read_me() {
    const std::wstring path = program_folder() + L"README.txt";
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        notice("README.txt is not in the program's folder (" + utf8_of(path) + ").");
        return;
    }
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(frame_ ? frame_->frame : nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened <= 32) notice("README.txt could not be opened (" + utf8_of(path) + ").");
}

void explorer_views::tell_volume_warnings(std::size_t volume_index) {
    if (!policy_.explorer_words || volume_index >= volumes_.size() || !volumes_[volume_index].volume) return;
    if (!warned_volumes_.insert(volume_index).second) return;
    const volume_entry& entry = volumes_[volume_index];
    std::string text;
    // As the console tool writes them: the label, then the warning.
    for (const std::string& warning : entry.volume->warnings()) text += (text.empty() ? "" : "\n") + entry.label + ": " + warning;
    if (!text.empty()) notice(text);
}
