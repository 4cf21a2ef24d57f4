// file_page: the "General" page (IDD_FILE_PAGE) of a file, directory, link or any item
// that is not a partition: name, type, location, size, the three times, attributes,
// inode number and the kind's picture.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "views/view_policy.h"
#include "volume/dir_entry.h"
#include "views/win32/general_page.h"

class file_page final : public general_page {
public:
    // The entry is copied. `large_images` is the item list's large image list; it
    // must outlive the page. The mode is the entry's volume's: how its name reads
    // and how far its size and times reach.
    file_page(const dir_entry& entry, HIMAGELIST large_images, const view_policy& policy)
        : entry_(entry), large_images_(large_images), policy_(policy) {}

private:
    kit::icon_handle fill(HWND page) override;

    dir_entry entry_;
    HIMAGELIST large_images_;
    view_policy policy_;
};
