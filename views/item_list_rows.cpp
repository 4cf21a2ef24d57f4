// item_list_rows: the rows of a fill, from the partitions or from a directory.
#include "views/item_list_rows.h"

#include "disk/partition.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_extra.h"
#include "ext2/inode_fields.h"
#include "views/volume_list.h"

// Both fills empty the caller's rows first and then append one complete row per item, so a row's
// position, which is also its list item value, follows the source order. Partition rows are copied
// from the volume list, while directory rows are built one at a time inside the callback of
// directory_walk.
void fill_partition_rows(list_rows& rows, const volume_list& volumes) {
    rows.clear();
    rows.reserve(volumes.size());
    for (std::size_t k = 0; k < volumes.size(); ++k) {
        list_row row;
        row.size = static_cast<std::uint64_t>(volumes[k].owner().size());
        // A partition row holds its position in both number and partition_index. In a directory
        // row number is the child's inode, so partition_index alone tells which volume it belongs
        // to.
        row.number = static_cast<std::uint32_t>(k);
        row.kind = item_kind::partition;
        row.name = volumes[k].label;
        row.partition_index = static_cast<std::int32_t>(k);
        rows.append(std::move(row));
    }
}

bool fill_directory_rows(list_rows& rows, ext2_volume& volume, std::int32_t partition_index, std::uint32_t inode) {
    rows.clear();
    const std::uint32_t directory = inode == 0 ? volume.root_inode().value : inode;
    return directory_walk(volume, inode_number{directory}, [&](const directory_child& child) {
        list_row row;
        row.size = full_size(child.inode, child.extra);
        row.number = child.inode_number;
        row.mtime = full_mtime(child.inode, child.extra);
        row.mode = inode_mode(child.inode);
        row.kind = kind_from_mode(inode_mode(child.inode));
        row.name = child.name;
        row.partition_index = partition_index;
        rows.append(std::move(row));
    });
}
