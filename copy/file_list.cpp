// Phase 1 of a copy job: the selection expanded into one flat list.
#include <algorithm>
#include <string>

#include "copy/copy_job.h"
#include "copy/target_name.h"
#include "disk/error_while_text.h"
#include "disk/ext2fs_error.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

bool copy_job::prepare_file_list() {
    requests_.set_phase_text(copy_phase::prepare_file_list, "Prepare file list...");
    for (std::size_t i = 0; i < entries_.size() && !check_cancel(); ++i) {
        // A top-level name is one item of the volume, so one component in the target.
        if (entries_[i].target_name.empty()) entries_[i].target_name = target_component_name(entries_[i].name);
        switch (entries_[i].kind) {
            case item_kind::regular_file: total_bytes_ += full_size(entries_[i].inode, entries_[i].extra); break;
            case item_kind::directory: scan_directory(i); break;
            case item_kind::partition: prepare_partition(i); break;
            default: break;  // links, devices, fifos, sockets: neither counted nor copied
        }
    }
    return true;
}

void copy_job::prepare_partition(std::size_t position) {
    dir_entry& entry = entries_[position];
    entry.loaded = 1;
    try {
        ext2_volume& volume = volumes_(entry.partition_index);
        entry.inode_number = volume.root_inode();
        // A failed read would leave the image as it was and be taken for the root.
        if (!volume.read_inode(entry.inode_number, entry.inode.data(), &entry.extra))
            throw ext2fs::ext2fs_error("Can't read inode " + std::to_string(entry.inode_number));
        entry.kind = item_kind::directory;
    } catch (const ext2fs::ext2fs_error& failure) {
        requests_.report_error(error_while_text(failure, "scaning root director."));
        return;
    }
    scan_directory(position);
}

bool copy_job::scan_directory(std::size_t position) {
    // Copied out: the list grows during the walk, which moves its records.
    const std::string parent_name = entries_[position].name;
    const std::string parent_target = entries_[position].target_name;
    const std::int32_t partition_index = entries_[position].partition_index;
    const std::uint32_t inode_number = entries_[position].inode_number;

    std::string message_path = "\\" + parent_name;
    translate_target_name(message_path);

    bool is_directory = true;
    try {
        ext2_volume& volume = volumes_(partition_index);
        const std::uint32_t key = inode_number == 0 ? volume.root_inode() : inode_number;
        if (!expanded_.emplace(partition_index, key).second)
            throw ext2fs::ext2fs_error("Directory inode " + std::to_string(key) +
                                       " is met again, its directories form a cycle");
        // The target name has one '\' per level below the selection.
        const auto depth = static_cast<std::size_t>(std::count(parent_target.begin(), parent_target.end(), '\\'));
        if (depth >= max_directory_depth)
            throw ext2fs::ext2fs_error("Directories nested deeper than " + std::to_string(max_directory_depth) +
                                       " levels");

        is_directory = directory_walk(
            volume, inode_number,
            [&](const directory_child& child) {
                dir_entry added;
                added.loaded = 1;
                added.partition_index = partition_index;
                added.inode_number = child.inode_number;
                added.inode = child.inode;
                added.extra = child.extra;
                added.kind = kind_from_mode(inode_mode(child.inode));
                added.name = parent_name + '\\' + child.name;
                added.target_name = parent_target + '\\' + target_component_name(child.name);
                entries_.push_back(std::move(added));
            },
            [this] { return !check_cancel(); });
    } catch (const ext2fs::ext2fs_error& failure) {
        requests_.report_error(error_while_text(failure, "scaning directory '" + message_path + "'."));
    }
    return is_directory;
}
