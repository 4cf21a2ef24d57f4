// item_list_rows: the rows of a fill, from the partitions or from a directory.
#include "views/item_list_rows.h"

#include "disk/partition.h"
#include "views/volume_list.h"
#include "volume/mounted_volume.h"

// A volume's row keeps its position k as its index, and the cell texts look the volume up by it
// again, so the rows have to be filled anew when the volume list changes.
void fill_partition_rows(list_rows& rows, const volume_list& volumes, const std::vector<const partition*>& locked) {
    rows.clear();
    rows.reserve(volumes.size() + locked.size());
    for (std::size_t k = 0; k < volumes.size(); ++k) {
        list_row row;
        row.size = static_cast<std::uint64_t>(volumes[k].owner().size());
        row.number = k;
        row.kind = item_kind::partition;
        row.name = volumes[k].label;
        row.partition_index = static_cast<std::int32_t>(k);
        rows.append(std::move(row));
    }
    for (const partition* drive : locked) {
        list_row row;
        row.size = static_cast<std::uint64_t>(drive->size());
        row.kind = item_kind::partition;
        row.name = drive->name();
        // Set explicitly because the default index is 0, which would tie the drive to the first
        // volume; its type is read through locked instead.
        row.partition_index = -1;
        row.locked = drive;
        rows.append(std::move(row));
    }
}

bool fill_directory_rows(list_rows& rows, mounted_volume& volume, std::int32_t partition_index, item_id folder) {
    rows.clear();
    return volume.list(folder == item_id{} ? volume.root().id : folder, [&](const volume_item& child) {
        list_row row;
        row.size = child.size;
        // Only the low half of the id; the row's id keeps both halves and is the one that
        // identifies the item.
        row.number = child.id.low;
        row.id = child.id;
        row.mtime = child.mtime.seconds;
        row.mode = child.mode;
        row.kind = child.kind;
        row.name = child.name;
        // The same for every child: through it the date column finds the volume and its read mode.
        row.partition_index = partition_index;
        rows.append(std::move(row));
    });
}
