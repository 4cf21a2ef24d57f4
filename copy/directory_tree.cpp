// Phase 2 of a copy job: the directories of the list made in the target folder.
#include "copy/copy_job.h"

bool copy_job::make_directory_tree() {
    requests_.set_phase_text(copy_phase::make_directory_tree, "Makeing directory tree...");
    settled_.reset(list_.size());
    // Parents stand before their children in the list, so each parent is made first.
    for (std::size_t i = 0; i < list_.size() && !check_cancel(); ++i) {
        if (list_[i].kind != item_kind::directory) continue;
        if (!policy_->make_directory(i)) return false;
    }
    progress_.begin(total_bytes_);
    return true;
}
