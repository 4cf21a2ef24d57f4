// What a modern copy does when a target's name is taken or refused, and the
// folder times it sets at the end.
#include "copy/copy_job.h"
#include "copy/file_time.h"
#include "copy/target_name.h"
#include "base/last_error.h"
#include "base/trace_error.h"
#include "ext2/inode_fields.h"

namespace {

// Failures that no other name would mend: the target folder is gone, or the
// target takes nothing more.
bool ends_the_copy(std::uint32_t code, bool top_level) {
    constexpr std::uint32_t error_write_protect = 19;
    constexpr std::uint32_t error_not_ready = 21;
    constexpr std::uint32_t error_handle_disk_full = 39;
    switch (code) {
        case win32::error_disk_full:
        case error_handle_disk_full:
        case error_write_protect:
        case error_not_ready: return true;
        case win32::error_path_not_found: return top_level;
        default: return false;
    }
}

}  // namespace

bool copy_job::pass_over_target(std::size_t position, const std::string& text, std::uint32_t code) {
    requests_.report_error(text);
    if (ends_the_copy(code, targets_.top_level(position))) return false;
    targets_.mark_skipped(position);
    return true;
}

bool copy_job::next_distinct_name(std::size_t position, unsigned& k, bool directory) {
    const std::string mapped = targets_.mapped_component(position);
    // Names this copy wrote are passed over without asking the target.
    do {
        if (++k > max_distinct_name) return false;
    } while (targets_.made_sibling_named(position, distinct_name(mapped, k, directory)));
    targets_.rename(position, distinct_name(mapped, k, directory));
    return true;
}

void copy_job::note_distinct_name(std::size_t position, const std::string& earlier_path) {
    requests_.report_note("The name of '" + entries_[position].name + "' meets '" + earlier_path +
                          "', written before by this copy; it is copied as '" + targets_.full_path(position) + "'.");
}

void copy_job::set_folder_times() {
    for (std::size_t i = 0; i < entries_.size() && !check_cancel(); ++i) {
        if (entries_[i].kind != item_kind::directory || !targets_.made(i)) continue;
        if (!target_files_.set_directory_time(targets_.full_path(i), unix_to_filetime(inode_mtime(entries_[i].inode))))
            trace_error("Can't set folder time: ", win32::last_error());
    }
}
