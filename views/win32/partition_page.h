// partition_page: the "General" page (dialog 210) of a partition: its label, the
// name of its partition type, its device path, its length and the drive's picture.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "ext2/dir_entry.h"
#include "kit/dialog.h"
#include "kit/handles.h"

class volume_list;

class partition_page final : public kit::property_page {
public:
    // The entry is copied; the volumes and `large_images` must outlive the page.
    partition_page(const dir_entry& entry, const volume_list& volumes, HIMAGELIST large_images)
        : entry_(entry), volumes_(volumes), large_images_(large_images)
    {
    }

protected:
    bool process_message(kit::message& m, LRESULT& result) override;

private:
    void fill(HWND page);

    dir_entry entry_;
    const volume_list& volumes_;
    HIMAGELIST large_images_;
    kit::icon_handle icon_;
};
