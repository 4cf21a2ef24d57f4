// shell_file_types: modern mode's file types and icons as Explorer shows them,
// asked of the shell by extension alone (nothing of a volume is a file of this
// computer), and kept per extension: a folder of thousands asks once per kind.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>

#include "kit/handles.h"
#include "volume/item_kind.h"

// The type of one item, asked afresh (a property page's).
std::wstring shell_type_name(const std::string& name, item_kind kind);

class shell_file_types {
public:
    // The list's own pictures of the item kinds are copied first, at their
    // indexes; the shell's icons are added after them. The list shows these
    // lists until the object goes, then its own again.
    explicit shell_file_types(HWND list);
    ~shell_file_types();
    shell_file_types(const shell_file_types&) = delete;
    shell_file_types& operator=(const shell_file_types&) = delete;

    // "Text Document", "File folder", "Symbolic link", "Named pipe", "Device".
    const std::wstring& type_name(const std::string& name, item_kind kind);
    // The icon's index in both lists: the shell's for a file or folder, the kind's own otherwise.
    int icon(const std::string& name, item_kind kind);

private:
    struct shell_type {
        std::wstring name;
        int icon = -1;
    };
    const shell_type& look_up(const std::string& name, item_kind kind);
    int add_icons(const std::wstring& probe, DWORD attributes);

    HWND list_;
    HIMAGELIST own_small_ = nullptr;
    HIMAGELIST own_large_ = nullptr;
    kit::image_list_handle small_;
    kit::image_list_handle large_;
    // By lowercase extension (L"" for none); folders under a key no extension has.
    std::map<std::wstring, shell_type> types_;
    std::map<item_kind, shell_type> special_;
};
