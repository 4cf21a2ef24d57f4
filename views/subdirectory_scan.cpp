// subdirectory_scan: the directories inside a directory, for the navigation tree.
#include "views/subdirectory_scan.h"

#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

std::uint32_t scan_subdirectories(ext2_volume& volume, std::uint32_t inode,
                                  const std::function<void(const directory_child&)>& add, const error_report& report) {
    const std::uint32_t directory = inode == 0 ? volume.root_inode().value : inode;
    std::uint32_t count = 0;
    try {
        directory_walk(volume, inode_number{directory}, [&](const directory_child& child) {
            // A stray "." or ".." names this directory or one above it: as a
            // tree branch it would nest without end. The list still shows it.
            if (!inode_is_directory(child.inode) || child.stray_dot) return;
            add(child);
            ++count;
        });
    } catch (const ext2fs::ext2fs_error& e) {
        report(error_while_text(e, "scaning directory."));
    }
    return count;
}
