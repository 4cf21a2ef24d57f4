// copy_job: construction, the controls the dialog uses, the check point and the run.
#include "copy/copy_job.h"

#include <exception>
#include <memory>

#include "base/error_while_text.h"

copy_job::copy_job(const std::vector<dir_entry>& selection, const std::string& target_folder, copy_dialog& dialog,
                   volume_lookup volumes, target_file_system& target_files, copy_options options)
    : target_folder_(target_folder),
      dialog_(dialog),
      volumes_(std::move(volumes)),
      target_files_(target_files),
      options_(options),
      policy_(make_target_policy(options.mode, resources_)),
      targets_(list_, target_folder, *policy_) {
    for (const dir_entry& entry : selection) list_.add_selected(entry);
}

copy_job::~copy_job() {
    // run uses this object until it returns; the base class's wait comes too late.
    cancel();
    wait(0);
}

bool copy_job::start() {
    cancel_requested_.store(false, std::memory_order_release);
    run_event_.set();
    return worker_thread::start();
}

void copy_job::pause() { run_event_.reset(); }

void copy_job::resume() { run_event_.set(); }

void copy_job::cancel() {
    cancel_requested_.store(true, std::memory_order_release);
    run_event_.set();
    stop_event_.set();
    // Writers waiting for a file, and the opening waiting for room, go on to their check points.
    writers_.interrupt();
}

bool copy_job::check_cancel() {
    run_event_.wait();
    if (!cancel_requested_.load(std::memory_order_acquire)) return false;
    stop_event_.set();
    return true;
}

std::uint32_t copy_job::run() {
    std::unique_ptr<file_copy_state> state;
    try {
        state = std::make_unique<file_copy_state>(target_files_);
        set_priority(policy_->thread_priority());
        run_phases(*state);
        if (files_done_) policy_->files_done();
    } catch (const std::exception& failure) {
        // Nothing but the copy itself is lost: whatever failed ends it cleanly.
        try {
            const std::string text = error_while_text(failure, "copying.");
            report_.end_early(text);
            requests_.report_error(text);
        } catch (const std::exception&) {}
    }
    if (!files_done_) {
        if (cancel_requested_.load(std::memory_order_acquire)) report_.end_early("the copy was cancelled");
        try {
            report_not_reached();
        } catch (const std::exception&) {}
    }
    requests_.close_when_done();
    if (state) state->end();
    return 0;
}

void copy_job::run_phases(file_copy_state& state) {
    prepare_file_list();
    if (check_cancel()) return;
    if (!make_directory_tree() || check_cancel()) return;

    requests_.set_phase_text(copy_phase::copy_files, "Copying files...");
    const unsigned writers = policy_->writer_count(options_);
    if (writers > 0 && copy_files_by_writers(state, writers)) return;
    copy_files_in_turn(state);
}

void copy_job::copy_files_in_turn(file_copy_state& state) {
    std::size_t index = 0;
    if (!open_next_file(state, index)) return;
    // The first chunk of the first file is copied before any wait.
    bool stop_seen = false;
    for (;;) {
        if (check_cancel() || stop_seen) return;
        if (!copy_chunk(state)) return;
        if (state.complete()) {
            ++index;
            if (index >= list_.size()) {
                files_done_ = true;
                return;
            }
            if (!open_next_file(state, index)) return;
        }
        stop_seen = wait_for_either(stop_event_, run_event_) == first_event::first;
    }
}
