// file_page: the fields from the entry's inode image, in their order.
#include "views/win32/file_page.h"

#include <string>

#include "ext2/inode_extra.h"
#include "ext2/inode_fields.h"
#include "resources/resource_ids.h"
#include "views/attributes_text.h"
#include "views/date_text.h"
#include "views/item_kind.h"
#include "views/win32/display_text.h"
#include "views/win32/page_icon.h"

namespace {

// A kind read from outside the ten has no name and no picture.
bool is_known_kind(item_kind kind) noexcept
{
    const int value = static_cast<int>(kind);
    return value >= 0 && value < item_kind_count;
}

}  // namespace

kit::icon_handle file_page::fill(HWND page)
{
    const inode_image& inode = entry_.inode;
    const char* type = entry_.type_name ? entry_.type_name : is_known_kind(entry_.kind) ? kind_name(entry_.kind) : "";
    // Classic volumes leave the extra fields zero, so these are the 32-bit values there.
    const inode_extra& extra = entry_.extra;
    set_display_text(GetDlgItem(page, IDC_PAGE_NAME), entry_.name, mode_);
    SetDlgItemTextA(page, IDC_PAGE_TYPE, type);
    set_display_text(GetDlgItem(page, IDC_PAGE_LOCATION), entry_.location, mode_);
    SetDlgItemTextA(page, IDC_PAGE_SIZE, std::to_string(full_size(inode, extra)).c_str());
    SetDlgItemTextA(page, IDC_PAGE_CREATED, long_date_text(full_ctime(inode, extra), mode_).c_str());
    SetDlgItemTextA(page, IDC_PAGE_MODIFIED, long_date_text(full_mtime(inode, extra), mode_).c_str());
    SetDlgItemTextA(page, IDC_PAGE_ACCESSED, long_date_text(full_atime(inode, extra), mode_).c_str());
    kit::icon_handle icon;
    if (is_known_kind(entry_.kind))
        icon = show_page_icon(page, IDC_PAGE_ICON, large_images_, static_cast<int>(entry_.kind));
    SetDlgItemTextA(page, IDC_PAGE_ATTRIBUTES, attributes_text(inode_mode(inode)).c_str());
    SetDlgItemTextA(page, IDC_PAGE_INODE, std::to_string(entry_.inode_number).c_str());
    return icon;
}
