// copy_job: one copy of a selection out of mounted volumes into a target folder,
// run in three phases on its worker thread and steered by two events and a flag.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "copy/copy_counts.h"
#include "copy/copy_dialog.h"
#include "copy/copy_list.h"
#include "copy/copy_options.h"
#include "copy/copy_resources.h"
#include "copy/copy_progress.h"
#include "copy/copy_report.h"
#include "copy/file_copy_state.h"
#include "copy/file_data_writer.h"
#include "copy/guarded_dialog.h"
#include "copy/manual_reset_event.h"
#include "copy/settled_entries.h"
#include "copy/skipped_kinds.h"
#include "copy/target_file_system.h"
#include "copy/target_policy.h"
#include "copy/target_tree.h"
#include "copy/tree_guard.h"
#include "copy/worker_thread.h"
#include "copy/writer_pool.h"
#include "volume/dir_entry.h"
#include "volume/mounted_volume.h"

// Its pieces each keep their own state: the list and the targets' names (its
// own), the mode's rules for the targets (target_policy), the writers
// (writer_pool) and what they do with a file (file_data_writer), the progress.
class copy_job : public worker_thread, private copy_steps {
public:
    // The selection is listed when the job is made; the folder, the dialog, the
    // volumes and the target file system are not owned and must outlive the job.
    copy_job(const std::vector<dir_entry>& selection, const std::string& target_folder, copy_dialog& dialog,
             volume_lookup volumes, target_file_system& target_files, copy_options options = {});
    // Cancels a run still going and waits for it.
    ~copy_job() override;

    // Clears the cancel flag, sets run_event and starts the worker thread.
    bool start();
    void pause();
    void resume();
    // Flag first, then run_event, then stop_event; may come more than once and
    // from any thread.
    void cancel();

    // A check point: waits while paused; true once a cancel has come.
    bool check_cancel() override;

    // Phase 1: expands the selection into the list and adds up total_bytes.
    bool prepare_file_list();
    bool scan_directory(std::size_t position);
    // Phase 2: a directory in the target folder for every directory entry.
    bool make_directory_tree();
    // Phase 3: from position on, opens the next regular file and creates its target.
    // Without open_reader the target is made and the reader is left to the
    // writer that copies the file.
    bool open_next_file(file_copy_state& state, std::size_t& position, bool open_reader = true);
    bool copy_chunk(file_copy_state& state);

    std::uint64_t total_bytes() const noexcept { return total_bytes_; }
    // Safe from any thread while the job runs.
    std::uint64_t copied_bytes() const noexcept { return progress_.copied_bytes(); }
    std::uint64_t bytes_per_step() const noexcept { return progress_.bytes_per_step(); }
    std::uint32_t progress_pos() const noexcept { return progress_.position(); }
    // Items and bytes done of the whole, safe from any thread while the job runs.
    const copy_counts& counts() const noexcept { return counts_; }
    // Regular files not copied because their target existed and was kept.
    std::uint64_t existing_files_kept() const noexcept { return existing_files_kept_; }
    // Modern mode: what phase 1 left out.
    const skipped_kinds& skipped() const noexcept { return skipped_; }
    // What did not arrive as asked, complete once the run has ended. Failures,
    // kept targets, items not reached and the early end in both modes; the
    // kinds left out, renamed and mapped names in modern mode.
    const copy_report& report() const noexcept { return report_; }
    // The selection and, once phase 1 has run, everything below it.
    const copy_list& list() const noexcept { return list_; }

protected:
    std::uint32_t run() override;

private:
    void run_phases(file_copy_state& state);
    // False, the failure reported, if the file's reader cannot be opened.
    bool open_reader_of(file_copy_state& state, std::size_t position);
    // Phase 3 one file after another on the job's own thread.
    void copy_files_in_turn(file_copy_state& state);
    // Phase 3 of a modern copy: this thread opens the files and makes their
    // targets in list order, the writers copy their data. False if no writer
    // could be started.
    bool copy_files_by_writers(file_copy_state& state, unsigned writers);
    void prepare_partition(std::size_t position);
    void note_stray_record(const volume_item& child, std::size_t added, const std::string& message_path);
    // The steps the policy and the writers take through copy_steps.
    existing_target decide_existing(const std::string& target_path, std::size_t position) override;
    overwrite_answer remembered_answer() const override { return overwrite_answer_; }
    void end_at_question(std::size_t position, const std::string& target_path) override;
    bool keep_existing_target(std::size_t position, const std::string& target_path, bool& skipped) override;
    void settle(std::size_t position) override;
    void fail(std::size_t position, const std::string& text) override;
    // Gives up the file being copied: its target goes, the failure is reported.
    void abandon_file(file_copy_state& state, const std::string& text);
    // After an early end: every file and directory not settled.
    void report_not_reached();
    bool write_chunk(file_copy_state& state, std::uint32_t n, std::uint32_t& written);
    void finish_target(file_copy_state& state);

    copy_list list_;
    const std::string& target_folder_;
    copy_dialog& dialog_;
    manual_reset_event stop_event_{manual_reset_event::initial_state::clear};
    manual_reset_event run_event_{manual_reset_event::initial_state::set};
    std::atomic<bool> cancel_requested_{false};
    overwrite_answer overwrite_answer_ = overwrite_answer::no;
    std::uint64_t total_bytes_ = 0;
    std::uint64_t existing_files_kept_ = 0;

    guarded_dialog requests_{dialog_, cancel_requested_};
    volume_lookup volumes_;
    target_file_system& target_files_;
    copy_options options_;
    copy_resources resources_{list_, targets_, target_files_, requests_, report_, skipped_, volumes_, *this};
    // It names the targets, so it is made before them.
    std::unique_ptr<target_policy> policy_;
    target_tree targets_;
    skipped_kinds skipped_;
    copy_report report_;
    settled_entries settled_;
    copy_progress progress_{requests_};
    copy_counts counts_;
    // Phase 3 came to its end with no file left, rather than being stopped.
    bool files_done_ = false;
    // The directories expanded so far: one met again is part of a cycle on a
    // damaged volume and is not expanded twice.
    tree_guard guard_;
    // Directories listed from stray "." and ".." records: made, never expanded,
    // since they name a directory met elsewhere.
    std::set<std::size_t> stray_directories_;

    file_data_writer file_writer_{resources_, progress_, writers_};
    // Last, so that its threads are gone before what they use.
    writer_pool writers_{file_writer_};
};
