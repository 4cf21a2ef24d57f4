// Phase 2 of a copy job: the directories of the list made in the target folder.
#include "copy/copy_job.h"
#include "disk/last_error.h"
#include "disk/win32_error.h"

bool copy_job::make_directory_tree() {
    requests_.set_phase_text(copy_phase::make_directory_tree, "Makeing directory tree...");
    // Parents stand before their children in the list, so each parent is made first.
    for (std::size_t i = 0; i < entries_.size() && !check_cancel(); ++i) {
        if (entries_[i].kind != item_kind::directory) continue;
        const std::string path = target_folder_ + '\\' + entries_[i].target_name;
        requests_.set_item_text("Creating directory '" + path + "'");
        if (target_files_.create_directory(path)) continue;
        const std::uint32_t code = win32::last_error();
        if (code == win32::error_already_exists) continue;
        const win32::win32_error failure("Can't creat directory '" + path + "'", code);
        requests_.report_error(failure.what());
        return false;
    }
    bytes_per_step_ = total_bytes_ / progress_range;
    if (bytes_per_step_ == 0) bytes_per_step_ = 1;
    return true;
}
