// modern_file_page: modern mode's "General" page of an item that is not a
// partition: the shell's type for its extension, sizes in words ("1.00 GB
// (1,073,741,824 bytes)"), and for a folder what it holds, counted while the
// page is up.
#pragma once
#include <memory>

#include "views/folder_count.h"
#include "views/win32/file_page.h"

class mounted_volume;

class modern_file_page final : public file_page {
public:
    // `volume` is the entry's, for a folder's count; it must outlive the page.
    modern_file_page(const dir_entry& entry, HIMAGELIST large_images, mounted_volume* volume)
        : file_page(entry, large_images, view_policy_for(program_mode::modern)), volume_(volume) {}

private:
    kit::icon_handle fill(HWND page) override;
    void tick(HWND page, UINT_PTR timer) override;
    // True once the count is done.
    bool show_count(HWND page);
    // Room for the "Contains:" line under the size: the lines below move down.
    void add_contains_line(HWND page);

    mounted_volume* volume_;
    std::unique_ptr<folder_count> count_;
    HWND contains_ = nullptr;
};
