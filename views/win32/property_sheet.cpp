// property_sheet: the page chosen by kind, made, and run in the kit's sheet.
#include "views/win32/property_sheet.h"

#include <memory>
#include <string>

#include "volume/mounted_volume.h"
#include "kit/dialog.h"
#include "resources/resource_ids.h"
#include "views/win32/file_page.h"
#include "views/volume_list.h"
#include "views/win32/partition_page.h"

void show_property_sheet(HWND parent, const dir_entry& entry, const volume_list& volumes, HIMAGELIST large_images) {
    std::unique_ptr<kit::property_page> page;
    UINT template_id = IDD_FILE_PAGE;
    if (entry.kind == item_kind::partition) {
        page = std::make_unique<partition_page>(entry, volumes, large_images);
        template_id = IDD_PARTITION_PAGE;
    } else {
        const volume_entry* found = volumes.find(entry.partition_index);
        const mounted_volume* volume = found ? found->volume : nullptr;
        page = std::make_unique<file_page>(
            entry, large_images, view_policy_for(volume ? volume->read_mode() : program_mode::classic));
    }
    // The sheet takes the page handle over and destroys it with itself; the page
    // object goes when this returns.
    HPROPSHEETPAGE handle = page->create_page(template_id);
    const std::string title = entry.name;
    kit::run_property_sheet(parent, title.c_str(), handle ? &handle : nullptr, handle ? 1 : 0);
}
