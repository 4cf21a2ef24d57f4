// file_page: the fields from the entry's inode image, in their order.
#include "views/win32/file_page.h"

#include <string>

#include "ext2/inode_fields.h"
#include "resources/resource_ids.h"
#include "views/attributes_text.h"
#include "views/date_text.h"
#include "views/item_kind.h"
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
    SetDlgItemTextA(page, IDC_PAGE_NAME, entry_.name.c_str());
    SetDlgItemTextA(page, IDC_PAGE_TYPE, type);
    SetDlgItemTextA(page, IDC_PAGE_LOCATION, entry_.location.c_str());
    SetDlgItemTextA(page, IDC_PAGE_SIZE, std::to_string(inode_size(inode)).c_str());
    SetDlgItemTextA(page, IDC_PAGE_CREATED, long_date_text(inode_ctime(inode)).c_str());
    SetDlgItemTextA(page, IDC_PAGE_MODIFIED, long_date_text(inode_mtime(inode)).c_str());
    SetDlgItemTextA(page, IDC_PAGE_ACCESSED, long_date_text(inode_atime(inode)).c_str());
    kit::icon_handle icon;
    if (is_known_kind(entry_.kind))
        icon = show_page_icon(page, IDC_PAGE_ICON, large_images_, static_cast<int>(entry_.kind));
    SetDlgItemTextA(page, IDC_PAGE_ATTRIBUTES, attributes_text(inode_mode(inode)).c_str());
    SetDlgItemTextA(page, IDC_PAGE_INODE, std::to_string(entry_.inode_number).c_str());
    return icon;
}
