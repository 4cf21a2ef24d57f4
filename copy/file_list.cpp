// Phase 1 of a copy job: the selection expanded into one flat list.
#include <algorithm>
#include <new>
#include <string>

#include "copy/copy_job.h"
#include "copy/target_name.h"
#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

bool copy_job::prepare_file_list() {
    requests_.set_phase_text(copy_phase::prepare_file_list, "Prepare file list...");
    targets_.begin_list(entries_.size());
    for (std::size_t i = 0; i < entries_.size() && !check_cancel(); ++i) {
        switch (entries_[i].kind) {
            case item_kind::regular_file: total_bytes_ += full_size(entries_[i].inode, entries_[i].extra); break;
            case item_kind::directory:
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

// A record takes at least 12 bytes (a name of 1 to 4), which bounds what a
// directory adds to the list. Reserving that much before the walk keeps one
// large directory from making the list move, which would hold it twice at the
// peak; capacity that stays unused is address space, not memory.
void copy_job::reserve_for_directory(std::uint32_t directory_bytes) {
    constexpr std::size_t smallest_record = 12;
    // A damaged size must not reserve without bound; past this the list grows as usual.
    constexpr std::size_t largest_reservation = std::size_t{1} << 18;
    const std::size_t most = std::min<std::size_t>(directory_bytes / smallest_record, largest_reservation);
    const std::size_t need = entries_.size() + most;
    if (need <= entries_.capacity()) return;
    try {
        entries_.reserve(std::max(need, entries_.capacity() * 2));
    } catch (const std::bad_alloc&) {
        // Only a hint: the walk appends all the same.
    }
}

void copy_job::prepare_partition(std::size_t position) {
    dir_entry& entry = entries_[position];
    try {
        ext2_volume& volume = volumes_(entry.partition_index);
        entry.inode_number = volume.root_inode().value;
        // A failed read would leave the image as it was and be taken for the root.
        if (!volume.read_inode(::inode_number{entry.inode_number}, entry.inode.data(), &entry.extra))
            throw ext2fs::ext2fs_error("Can't read inode " + std::to_string(entry.inode_number));
        entry.kind = item_kind::directory;
    } catch (const ext2fs::ext2fs_error& failure) {
        const std::string text = error_while_text(failure, "scaning root director.");
        requests_.report_error(text);
        report_.add(report_outcome::failed, entry.name, text);
        return;
    }
    scan_directory(position);
}

// Damage, told in both modes; the record is copied under its mapped name, a
// directory without its contents.
void copy_job::note_stray_record(const directory_child& child, const dir_entry& added,
                                 const std::string& message_path) {
    const ext2fs::ext2fs_error damage("A record named '" + child.name + "' (inode " +
                                      std::to_string(child.inode_number) + ") is not the directory's own");
    const std::string text = error_while_text(damage, "scaning directory '" + message_path + "'.");
    requests_.report_error(text);
    if (added.kind == item_kind::directory) {
        stray_directories_.insert(entries_.size());
        report_.add(report_outcome::failed, added.name, text + " Its contents are not copied.");
    } else {
        report_.add(report_outcome::damaged, added.name, text);
    }
}

bool copy_job::scan_directory(std::size_t position) {
    // Copied out: the list grows during the walk, which moves its records.
    const std::string parent_name = entries_[position].name;
    const std::int32_t partition_index = entries_[position].partition_index;
    const std::uint32_t inode_number = entries_[position].inode_number;
    const std::size_t first_child = entries_.size();

    std::string message_path = "\\" + parent_name;
    translate_target_name(message_path);

    bool is_directory = true;
    try {
        ext2_volume& volume = volumes_(partition_index);
        const std::uint32_t key = inode_number == 0 ? volume.root_inode().value : inode_number;
        if (!expanded_.emplace(partition_index, key).second)
            throw ext2fs::ext2fs_error("Directory inode " + std::to_string(key) +
                                       " is met again, its directories form a cycle");
        if (targets_.depth(position) >= max_directory_depth)
            throw ext2fs::ext2fs_error("Directories nested deeper than " + std::to_string(max_directory_depth) +
                                       " levels");

        reserve_for_directory(inode_size(entries_[position].inode));
        is_directory = directory_walk(
            volume, ::inode_number{inode_number},
            [&](const directory_child& child) {
                dir_entry added;
                added.partition_index = partition_index;
                added.inode_number = child.inode_number;
                added.inode = child.inode;
                added.extra = child.extra;
                added.kind = kind_from_mode(inode_mode(child.inode));
                added.name = parent_name + '\\' + child.name;
                if (child.stray_dot) note_stray_record(child, added, message_path);
                entries_.push_back(std::move(added));
                targets_.add_child(position);
            },
            [this] { return !check_cancel(); });
    } catch (const ext2fs::ext2fs_error& failure) {
        const std::string text = error_while_text(failure, "scaning directory '" + message_path + "'.");
        requests_.report_error(text);
        report_.add(report_outcome::failed, parent_name, "listed only in part: " + text);
    }
    targets_.end_children(position, first_child, entries_.size());
    return is_directory;
}
