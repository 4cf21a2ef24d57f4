// file_page: the item's property texts in their controls, and the kind's picture.
#include "views/win32/file_page.h"

#include "resources/resource_ids.h"
#include "views/item_properties.h"
#include "views/win32/display_text.h"
#include "views/win32/page_icon.h"

kit::icon_handle file_page::fill(HWND page) {
    const file_properties fields = file_properties_of(entry_, policy_);
    set_display_text(GetDlgItem(page, IDC_PAGE_NAME), fields.name, policy_);
    SetDlgItemTextA(page, IDC_PAGE_TYPE, fields.type.c_str());
    set_display_text(GetDlgItem(page, IDC_PAGE_LOCATION), fields.location, policy_);
    SetDlgItemTextA(page, IDC_PAGE_SIZE, fields.size.c_str());
    SetDlgItemTextA(page, IDC_PAGE_CREATED, fields.created.c_str());
    SetDlgItemTextA(page, IDC_PAGE_MODIFIED, fields.modified.c_str());
    SetDlgItemTextA(page, IDC_PAGE_ACCESSED, fields.accessed.c_str());
    kit::icon_handle icon;
    // A kind read from outside the known ones has no picture.
    const int kind = static_cast<int>(entry_.kind);
    if (kind >= 0 && kind < item_kind_count) icon = show_page_icon(page, IDC_PAGE_ICON, large_images_, kind);
    SetDlgItemTextA(page, IDC_PAGE_ATTRIBUTES, fields.attributes.c_str());
    SetDlgItemTextA(page, IDC_PAGE_INODE, fields.inode.c_str());
    return icon;
}
