// copy_job: one copy of a selection out of ext2 volumes into a target folder,
// run in three phases on its worker thread and steered by two events and a flag.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "copy/copy_dialog.h"
#include "copy/copy_options.h"
#include "copy/file_copy_state.h"
#include "copy/guarded_dialog.h"
#include "copy/manual_reset_event.h"
#include "copy/skipped_kinds.h"
#include "copy/target_file_system.h"
#include "copy/target_policy.h"
#include "copy/target_tree.h"
#include "copy/worker_thread.h"
#include "ext2/dir_entry.h"

class ext2_volume;

// The volume of a partition index, as the views' volume list gives it.
using volume_lookup = std::function<ext2_volume&(std::int32_t partition_index)>;

// Directories below this many levels are not expanded: a damaged volume could
// otherwise make paths without end.
inline constexpr std::size_t max_directory_depth = 256;

// The distinct names a modern copy tries for one target, "name (2)" to "name (n)".
inline constexpr unsigned max_distinct_name = 9999;

class copy_job : public worker_thread {
public:
    // The entries, the folder, the dialog, the volumes and the target file
    // system are not owned and must outlive the job. The job appends to entries
    // while it runs.
    copy_job(std::vector<dir_entry>& entries, const std::string& target_folder, copy_dialog& dialog,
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
    bool check_cancel();

    // Phase 1: expands the selection into the list and adds up total_bytes.
    bool prepare_file_list();
    bool scan_directory(std::size_t position);
    // Phase 2: a directory in the target folder for every directory entry.
    bool make_directory_tree();
    // Phase 3: from position on, opens the next regular file and creates its target.
    bool open_next_file(file_copy_state& state, std::size_t& position);
    bool copy_chunk(file_copy_state& state);

    std::uint64_t total_bytes() const noexcept { return total_bytes_; }
    std::uint64_t copied_bytes() const noexcept { return copied_bytes_; }
    std::uint64_t bytes_per_step() const noexcept { return bytes_per_step_; }
    std::uint32_t progress_pos() const noexcept { return progress_pos_; }
    // Regular files not copied because their target existed and was kept.
    std::uint64_t existing_files_kept() const noexcept { return existing_files_kept_; }
    // Modern mode: what phase 1 left out.
    const skipped_kinds& skipped() const noexcept { return skipped_; }

protected:
    std::uint32_t run() override;

private:
    // The mode's rules work on the job's list, targets and answers.
    friend class classic_target_policy;
    friend class modern_target_policy;

    void run_phases(file_copy_state& state);
    void prepare_partition(std::size_t position);
    void reserve_for_directory(std::uint32_t directory_bytes);
    // What becomes of an existing target, asked if the remembered answer does not decide.
    existing_target decide_existing(const std::string& target_path);
    bool keep_existing_target(bool& skipped);
    bool write_chunk(file_copy_state& state, std::uint32_t n, std::uint32_t& written);
    void finish_target(file_copy_state& state);
    void report_progress();

    std::vector<dir_entry>& entries_;
    const std::string& target_folder_;
    copy_dialog& dialog_;
    manual_reset_event stop_event_{manual_reset_event::initial_state::clear};
    manual_reset_event run_event_{manual_reset_event::initial_state::set};
    std::atomic<bool> cancel_requested_{false};
    overwrite_answer overwrite_answer_ = overwrite_answer::no;
    std::uint64_t total_bytes_ = 0;
    std::uint64_t copied_bytes_ = 0;
    std::uint64_t bytes_per_step_ = 0;
    std::uint32_t progress_pos_ = 0;
    std::uint64_t existing_files_kept_ = 0;

    guarded_dialog requests_{dialog_, cancel_requested_};
    volume_lookup volumes_;
    target_file_system& target_files_;
    copy_options options_;
    std::unique_ptr<target_policy> policy_;
    target_tree targets_;
    skipped_kinds skipped_;
    // Phase 3 came to its end with no file left, rather than being stopped.
    bool files_done_ = false;
    // Directories expanded so far, by partition and inode: one met again is
    // part of a cycle on a damaged volume and is not expanded twice.
    std::set<std::pair<std::int32_t, std::uint32_t>> expanded_;
};
