// Phase 1 of a copy job: the selection expanded into one flat list.
#include <string>

#include "copy/copy_job.h"
#include "copy/target_name.h"
#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "volume/mounted_volume.h"

// Expands the selection into a flat list by walking it by index while scans append children at its
// end, so the same loop reaches them later and no recursion is needed. A partition is first turned
// into its root directory. Files add to the byte total, and each scan hands its range of children
// to targets_. An ext2fs_error ends one scan, not the walk. The result is true even after a
// cancel, which just stops the loop early.
bool copy_job::prepare_file_list() {
    requests_.set_phase_text(copy_phase::prepare_file_list, "Prepare file list...");
    targets_.begin_list(list_.size());
    for (std::size_t i = 0; i < list_.size() && !check_cancel(); ++i) {
        switch (list_[i].kind) {
            case item_kind::regular_file: total_bytes_ += list_[i].size; break;
            case item_kind::directory:
                // Strays are noted while their parent is scanned, so the set is filled before the
                // loop gets to them.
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
    std::uint64_t items = 0;
    // Counted only now because kinds change during the walk: a partition whose root was read
    // counts as a directory, one that failed keeps its kind and is left out.
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (list_[i].kind == item_kind::regular_file || list_[i].kind == item_kind::directory) ++items;
    counts_.items_total.store(items, std::memory_order_relaxed);
    counts_.bytes_total.store(total_bytes_, std::memory_order_relaxed);
    return true;
}

void copy_job::prepare_partition(std::size_t position) {
    copy_item& item = list_[position];
    try {
        const volume_item root = volumes_(item.partition_index).root();
        item.id = root.id;
        item.size = root.size;
        item.mtime = root.mtime.seconds;
        item.kind = item_kind::directory;
    } catch (const ext2fs::ext2fs_error& failure) {
        const std::string text = error_while_text(failure, "scaning root director.");
        requests_.report_error(text);
        report_.add(report_outcome::failed, list_.path(position), text);
        return;
    }
    // The loop has already picked the partition case for this position and will not come back to
    // it as a directory.
    scan_directory(position);
}

// Damage, told in both modes; the record is copied under its mapped name, a
// directory without its contents.
void copy_job::note_stray_record(const volume_item& child, std::size_t added, const std::string& message_path) {
    // Built but not thrown: it only lends its text to the message, and the listing goes on.
    const ext2fs::ext2fs_error damage("A record named '" + child.name + "' (inode " +
                                      std::to_string(child.id.low) + ") is not the directory's own");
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
    // Copied out, not held by reference, as the list grows during the scan.
    const std::int32_t partition_index = list_[position].partition_index;
    const item_id folder = list_[position].id;
    const std::size_t first_child = list_.size();

    std::string message_path = "\\" + list_.path(position);
    translate_target_name(message_path);

    bool is_directory = true;
    try {
        mounted_volume& volume = volumes_(partition_index);
        // An empty id means the root; its real id is used for the guard and the listing alike.
        const item_id key = folder == item_id{} ? volume.root().id : folder;
        guard_.enter(partition_index, key, targets_.depth(position));

        is_directory = volume.list(
            key,
            [&](const volume_item& child) {
                copy_item added;
                added.partition_index = partition_index;
                added.id = child.id;
                added.size = child.size;
                added.mtime = child.mtime.seconds;
                added.kind = child.kind;
                list_.add_child(position, added, child.name);
                if (child.stray_dot) note_stray_record(child, list_.size() - 1, message_path);
            },
            [this] { return !check_cancel(); });
    } catch (const ext2fs::ext2fs_error& failure) {
        const std::string text = error_while_text(failure, "scaning directory '" + message_path + "'.");
        requests_.report_error(text);
        // Children added before the failure stay in the list and are still copied.
        report_.add(report_outcome::failed, list_.path(position), "listed only in part: " + text);
    }
    // Reached after a failure too. A scan appends only its own children, so they lie together:
    // with 4 items before and 3 found, the range is 4 up to, not including, 7.
    targets_.end_children(position, first_child, list_.size());
    return is_directory;
}
