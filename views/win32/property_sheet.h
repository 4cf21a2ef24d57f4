// property_sheet: the modal sheet of one entry with its single "General" page.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "volume/dir_entry.h"
#include "views/item_list_rows.h"

class volume_list;

// Shows the sheet of `entry` over `parent` until the user closes it: the partition
// page for a partition, the file page for any other kind; the entry's name as the
// sheet's properties title. `large_images` is the item list's large image list.
void show_property_sheet(HWND parent, const dir_entry& entry, const volume_list& volumes, HIMAGELIST large_images);

// Where a drive's bytes come from, for modern mode's partition page: the image
// file (or the physical drive's path) and the container it is, empty for none.
struct drive_origin {
    std::string source;
    std::string container;
};

// Modern mode's sheet of one entry: the page above, then for a partition a page
// of its file system with where its drive comes from, and for a link a page with
// its target.
void show_modern_property_sheet(HWND parent, const dir_entry& entry, const volume_list& volumes,
                                HIMAGELIST large_images, const drive_origin& drive);

// Modern mode's sheet of several rows of one folder (`location`, its item path):
// how many files and folders, and their size.
void show_selection_sheet(HWND parent, const std::vector<list_row>& rows, const std::string& location);
