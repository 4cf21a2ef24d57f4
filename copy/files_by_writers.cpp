// Phase 3 of a modern copy with writers: the job's thread makes each target in
// list order, as one worker would, and hands it on; the writers do the rest.
#include "copy/copy_job.h"

bool copy_job::copy_files_by_writers(file_copy_state& state, unsigned count) {
    if (!writers_.start(count, policy_->thread_priority())) return false;
    std::size_t index = 0;
    while (!check_cancel() && !writers_.ending()) {
        if (!open_next_file(state, index, false)) break;
        const copy_item& item = list_[state.position];
        pending_file file;
        file.position = state.position;
        file.partition_index = item.partition_index;
        file.id = item.id;
        file.target_file_path = state.target_file_path;
        file.source_name = state.source_name;
        file.handle = std::move(state.handle);
        file.mtime = state.mtime;
        file.make_target = state.target_left_to_writer;
        // The state holds nothing the end of the run would delete.
        state.size = state.written = 0;
        if (!writers_.add(std::move(file), item.size)) break;
        ++index;
    }
    writers_.finish();
    if (writers_.ending() || cancel_requested_.load(std::memory_order_acquire)) files_done_ = false;
    return true;
}
