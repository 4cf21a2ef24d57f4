// property_sheet: the modal sheet of one entry with its single "General" page.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "ext2/dir_entry.h"

class volume_list;

// Shows the sheet of `entry` over `parent` until the user closes it: the partition
// page for a partition, the file page for any other kind; the entry's name as the
// sheet's properties title. `large_images` is the item list's large image list.
void show_property_sheet(HWND parent, const dir_entry& entry, const volume_list& volumes, HIMAGELIST large_images);
