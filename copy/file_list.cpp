// Phase 1 of a copy job: the selection expanded into one flat list.
#include <string>

#include "copy/copy_job.h"
#include "copy/target_name.h"
#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

// Expands the selection in place until list_ holds every directory's children too. The loop walks
// list_ by position; scan_directory appends a directory's children at its end, so the same loop
// reaches them later and the tree is covered level by level without recursion. A partition's entry
// first becomes its root directory. A directory that can't be read is reported and the loop goes
// on with the next entry.
bool copy_job::prepare_file_list() {
    requests_.set_phase_text(copy_phase::prepare_file_list, "Prepare file list...");
    targets_.begin_list(list_.size());
    // The size is read anew on each pass, since scans add entries: with 2 items selected, the
    // children of item 0 start at position 2 and come after item 1. A cancel ends the loop, yet
    // the result is still true.
    for (std::size_t i = 0; i < list_.size() && !check_cancel(); ++i) {
        switch (list_[i].kind) {
            case item_kind::regular_file: total_bytes_ += list_[i].size; break;
            case item_kind::directory:
                // note_stray_record marks a position during its parent's scan, before the loop
                // gets there.
                if (stray_directories_.count(i) == 0) scan_directory(i);
                break;
            case item_kind::partition: prepare_partition(i); break;
            default:
                // Links, devices, fifos, sockets are not copied.
                policy_->leave_out(i);
                break;
        }
    }
    policy_->list_done();
    return true;
}

// The kind changes last, after the calls that can throw, so a failed entry stays a partition
// without children.
void copy_job::prepare_partition(std::size_t position) {
    copy_item& item = list_[position];
    try {
        ext2_volume& volume = volumes_(item.partition_index);
        item.inode_number = volume.root_inode().value;
        inode_image root{};
        inode_extra extra{};
        // A failed read would leave the image as it was and be taken for the root.
        if (!volume.read_inode(::inode_number{item.inode_number}, root.data(), &extra))
            throw ext2fs::ext2fs_error("Can't read inode " + std::to_string(item.inode_number));
        item.size = full_size(root, extra);
        item.mtime = full_mtime(root, extra);
        item.kind = item_kind::directory;
    } catch (const ext2fs::ext2fs_error& failure) {
        const std::string text = error_while_text(failure, "scaning root director.");
        requests_.report_error(text);
        report_.add(report_outcome::failed, list_.path(position), text);
        return;
    }
    scan_directory(position);
}

// Damage, told in both modes; the record is copied under its mapped name, a
// directory without its contents.
void copy_job::note_stray_record(const directory_child& child, std::size_t added, const std::string& message_path) {
    // Never thrown: it only carries the message, worded like that of a failed scan.
    const ext2fs::ext2fs_error damage("A record named '" + child.name + "' (inode " +
                                      std::to_string(child.inode_number) + ") is not the directory's own");
    const std::string text = error_while_text(damage, "scaning directory '" + message_path + "'.");
    requests_.report_error(text);
    if (list_[added].kind == item_kind::directory) {
        stray_directories_.insert(added);
        report_.add(report_outcome::failed, list_.path(added), text + " Its contents are not copied.");
    } else {
        report_.add(report_outcome::damaged, list_.path(added), text);
    }
}

bool copy_job::scan_directory(std::size_t position) {
    // Copied out, because the walk's callback adds to list_ while these are still needed.
    const std::int32_t partition_index = list_[position].partition_index;
    const std::uint32_t inode_number = list_[position].inode_number;
    const std::size_t first_child = list_.size();

    std::string message_path = "\\" + list_.path(position);
    translate_target_name(message_path);

    bool is_directory = true;
    try {
        ext2_volume& volume = volumes_(partition_index);
        // Number 0 means the root; keyed by its real number, the root is recognised when a record
        // leads back to it.
        const std::uint32_t key = inode_number == 0 ? volume.root_inode().value : inode_number;
        // Marked before the walk. If directory 12 holds 20 and 20 holds 12 again, the second 12 is
        // listed but not expanded. The partition belongs to the key, as inode numbers repeat
        // between partitions.
        if (!expanded_.emplace(partition_index, key).second)
            throw ext2fs::ext2fs_error("Directory inode " + std::to_string(key) +
                                       " is met again, its directories form a cycle");
        if (targets_.depth(position) >= max_directory_depth)
            throw ext2fs::ext2fs_error("Directories nested deeper than " + std::to_string(max_directory_depth) +
                                       " levels");

        is_directory = directory_walk(
            volume, ::inode_number{inode_number},
            [&](const directory_child& child) {
                copy_item added;
                added.partition_index = partition_index;
                added.inode_number = child.inode_number;
                added.size = full_size(child.inode, child.extra);
                added.mtime = full_mtime(child.inode, child.extra);
                // Links and devices are added as well; the loop in prepare_file_list leaves them
                // out when it reaches them.
                added.kind = kind_from_mode(inode_mode(child.inode));
                list_.add_child(position, added, child.name);
                if (child.stray_dot) note_stray_record(child, list_.size() - 1, message_path);
            },
            [this] { return !check_cancel(); });
    } catch (const ext2fs::ext2fs_error& failure) {
        const std::string text = error_while_text(failure, "scaning directory '" + message_path + "'.");
        requests_.report_error(text);
        report_.add(report_outcome::failed, list_.path(position), "listed only in part: " + text);
    }
    // Runs after a failure too, as children found before it stay listed. With 5 entries before and
    // 3 children the range is 5 up to, not including, 8; no children give an empty range.
    targets_.end_children(position, first_child, list_.size());
    return is_directory;
}
