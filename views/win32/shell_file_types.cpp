// shell_file_types: the shell's type names and icons by extension, kept per extension.
#include "views/win32/shell_file_types.h"

#include <shellapi.h>

#include <algorithm>
#include <cwctype>

#include "base/wide_text.h"

namespace {

// No extension holds a '/', so this key is a folder's alone.
constexpr const wchar_t* folder_key = L"/";

// An image list of 32-bit pictures holding the other's pictures at their indexes.
kit::image_list_handle deep_copy(HIMAGELIST from, int size) {
    // As large as the frame made its own, which follows the screen's scale.
    int width = size;
    int height = size;
    if (from) ImageList_GetIconSize(from, &width, &height);
    kit::image_list_handle to(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 16, 16));
    if (!to || !from) return to;
    for (int i = 0; i < ImageList_GetImageCount(from); ++i) {
        kit::icon_handle icon(ImageList_GetIcon(from, i, ILD_NORMAL));
        ImageList_AddIcon(to.get(), icon.get());
    }
    return to;
}

// The extension as the shell keys it: from the last dot on, lowercase; none for
// a name without one or with its only dot first (".profile" is a hidden name).
std::wstring extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    std::wstring extension = wide_name(name.substr(dot));
    // A name's tail of any length would make a key per file; no real extension is that long.
    if (extension.size() > 32) return {};
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension;
}

}  // namespace

shell_file_types::shell_file_types(HWND list)
    : list_(list),
      own_small_(ListView_GetImageList(list, LVSIL_SMALL)),
      own_large_(ListView_GetImageList(list, LVSIL_NORMAL)),
      small_(deep_copy(own_small_, GetSystemMetrics(SM_CXSMICON))),
      large_(deep_copy(own_large_, GetSystemMetrics(SM_CXICON))) {
    if (small_) ListView_SetImageList(list_, small_.get(), LVSIL_SMALL);
    if (large_) ListView_SetImageList(list_, large_.get(), LVSIL_NORMAL);
}

shell_file_types::~shell_file_types() {
    // The list may draw while the frame goes: with its own lists, not freed ones.
    if (!IsWindow(list_)) return;
    ListView_SetImageList(list_, own_small_, LVSIL_SMALL);
    ListView_SetImageList(list_, own_large_, LVSIL_NORMAL);
}

int shell_file_types::add_icons(const std::wstring& probe, DWORD attributes) {
    if (!small_ || !large_) return -1;
    SHFILEINFOW small_info{};
    SHFILEINFOW large_info{};
    const UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_ICON;
    if (!SHGetFileInfoW(probe.c_str(), attributes, &small_info, sizeof small_info, flags | SHGFI_SMALLICON) ||
        !small_info.hIcon)
        return -1;
    kit::icon_handle small_icon(small_info.hIcon);
    SHGetFileInfoW(probe.c_str(), attributes, &large_info, sizeof large_info, flags | SHGFI_LARGEICON);
    kit::icon_handle large_icon(large_info.hIcon);
    // Both lists keep one index per picture: a large one missing takes the small one's place.
    const int index = ImageList_AddIcon(small_.get(), small_icon.get());
    if (index < 0) return -1;
    if (ImageList_AddIcon(large_.get(), large_icon ? large_icon.get() : small_icon.get()) != index) {
        ImageList_Remove(small_.get(), index);
        return -1;
    }
    return index;
}

namespace {

std::wstring special_kind_name(item_kind kind) {
    switch (kind) {
        case item_kind::link: return L"Symbolic link";
        case item_kind::fifo: return L"Named pipe";
        case item_kind::socket: return L"Socket";
        case item_kind::character_device:
        case item_kind::block_device: return L"Device";
        default: return {};
    }
}

// A made-up name of that extension: the shell reads nothing of it but its name.
std::wstring probe_name(const std::wstring& key, bool folder) { return folder ? L"folder" : L"file" + key; }

std::wstring shell_type_of(const std::wstring& key, bool folder) {
    // Explorer's word for a folder, whatever the shell here calls it.
    if (folder) return L"File folder";
    SHFILEINFOW info{};
    std::wstring name;
    if (SHGetFileInfoW(probe_name(key, false).c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME))
        name = info.szTypeName;
    if (name.empty()) name = key.empty() ? L"File" : key.substr(1) + L" File";
    return name;
}

}  // namespace

std::wstring shell_type_name(const std::string& name, item_kind kind) {
    if (kind != item_kind::regular_file && kind != item_kind::directory) return special_kind_name(kind);
    const bool folder = kind == item_kind::directory;
    return shell_type_of(folder ? folder_key : extension_of(name), folder);
}

const shell_file_types::shell_type& shell_file_types::look_up(const std::string& name, item_kind kind) {
    if (kind != item_kind::regular_file && kind != item_kind::directory) {
        auto [found, added] = special_.try_emplace(kind);
        if (added) found->second = {special_kind_name(kind), static_cast<int>(kind)};
        return found->second;
    }
    const bool folder = kind == item_kind::directory;
    const std::wstring key = folder ? folder_key : extension_of(name);
    auto [found, added] = types_.try_emplace(key);
    if (!added) return found->second;
    shell_type& type = found->second;
    type.name = shell_type_of(key, folder);
    type.icon = add_icons(probe_name(key, folder), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    if (type.icon < 0) type.icon = static_cast<int>(kind);
    return type;
}

const std::wstring& shell_file_types::type_name(const std::string& name, item_kind kind) {
    return look_up(name, kind).name;
}

int shell_file_types::icon(const std::string& name, item_kind kind) { return look_up(name, kind).icon; }
