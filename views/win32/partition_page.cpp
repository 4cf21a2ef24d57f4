// partition_page: the fields from the partition the entry's index names.
#include "views/win32/partition_page.h"

#include "resources/resource_ids.h"
#include "views/item_properties.h"
#include "views/volume_list.h"
#include "views/win32/page_icon.h"

kit::icon_handle partition_page::fill(HWND page) {
    SetDlgItemTextA(page, IDC_PAGE_NAME, entry_.name.c_str());
    // An index that names no partition leaves the partition's own fields empty.
    if (const volume_entry* found = volumes_.find(entry_.partition_index)) {
        const partition_properties fields = partition_properties_of(entry_, found->owner());
        SetDlgItemTextA(page, IDC_PAGE_TYPE, fields.type.c_str());
        SetDlgItemTextA(page, IDC_PAGE_LOCATION, fields.location.c_str());
        SetDlgItemTextA(page, IDC_PAGE_SIZE, fields.size.c_str());
    }
    return show_page_icon(page, IDC_PAGE_ICON, large_images_, static_cast<int>(item_kind::partition));
}
