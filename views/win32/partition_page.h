// partition_page: the "General" page (IDD_PARTITION_PAGE) of a partition: its label, the
// name of its partition type, its device path, its length and the drive's picture.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "volume/dir_entry.h"
#include "views/win32/general_page.h"

class volume_list;

class partition_page final : public general_page {
public:
    // The entry is copied; the volumes and `large_images` must outlive the page.
    partition_page(const dir_entry& entry, const volume_list& volumes, HIMAGELIST large_images)
        : entry_(entry), volumes_(volumes), large_images_(large_images) {}

private:
    kit::icon_handle fill(HWND page) override;

    dir_entry entry_;
    const volume_list& volumes_;
    HIMAGELIST large_images_;
};
