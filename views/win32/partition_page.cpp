// partition_page: the fields from the partition the entry's index names.
#include "views/win32/partition_page.h"

#include "disk/partition.h"
#include "resources/resource_ids.h"
#include "views/size_text.h"
#include "views/volume_list.h"
#include "views/win32/page_icon.h"

kit::icon_handle partition_page::fill(HWND page)
{
    SetDlgItemTextA(page, IDC_PAGE_NAME, entry_.name.c_str());
    // An index that names no partition leaves the partition's own fields empty.
    if (entry_.partition_index >= 0 && static_cast<std::size_t>(entry_.partition_index) < volumes_.size()) {
        const partition& p = volumes_[static_cast<std::size_t>(entry_.partition_index)].owner();
        SetDlgItemTextA(page, IDC_PAGE_TYPE, p.type_name().c_str());
        SetDlgItemTextA(page, IDC_PAGE_LOCATION, p.location().c_str());
        SetDlgItemTextA(page, IDC_PAGE_SIZE, megabyte_text(static_cast<std::uint64_t>(p.size())).c_str());
    }
    return show_page_icon(page, IDC_PAGE_ICON, large_images_, static_cast<int>(item_kind::partition));
}
