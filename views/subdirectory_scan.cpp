// subdirectory_scan: the directories inside a directory, for the navigation tree.
#include "views/subdirectory_scan.h"

#include "base/error_while_text.h"
#include "base/ext2fs_error.h"

std::uint32_t scan_subdirectories(mounted_volume& volume, item_id folder,
                                  const std::function<void(const volume_item&)>& add, const error_report& report) {
    std::uint32_t count = 0;
    try {
        volume.list(folder == item_id{} ? volume.root().id : folder, [&](const volume_item& child) {
            // A stray "." or ".." names this directory or one above it: as a
            // tree branch it would nest without end. The list still shows it.
            if (child.kind != item_kind::directory || child.stray_dot) return;
            add(child);
            ++count;
        });
    } catch (const ext2fs::ext2fs_error& e) {
        report(error_while_text(e, "scaning directory."));
    }
    return count;
}
