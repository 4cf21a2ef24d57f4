// copy_resources: what a copy job lends the pieces that work for it (its target
// policy, its file writer): the list and its targets, the target file system,
// the dialog, the report, and the job's own steps for an entry's outcome and
// for the overwrite question, whose bookkeeping stays with the job.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "copy/copy_list.h"
#include "copy/copy_report.h"
#include "copy/guarded_dialog.h"
#include "copy/overwrite_answer.h"
#include "copy/skipped_kinds.h"
#include "copy/target_file_system.h"
#include "copy/target_tree.h"
#include "volume/mounted_volume.h"

// The volume of a partition index, as the views' volume list gives it.
using volume_lookup = std::function<mounted_volume&(std::int32_t partition_index)>;

class copy_steps {
public:
    // The entry needs nothing more of this copy: done, or in the report.
    virtual void settle(std::size_t position) = 0;
    // A failure of the entry's own, in the report; the entry is settled.
    virtual void fail(std::size_t position, const std::string& text) = 0;
    // What becomes of an existing target, asked if the remembered answer does not decide.
    virtual existing_target decide_existing(const std::string& target_path, std::size_t position) = 0;
    // The answer the copy remembers, before anything is asked.
    virtual overwrite_answer remembered_answer() const = 0;
    // "No" and "No to All" kept the target that was there: the file is passed over.
    virtual bool keep_existing_target(std::size_t position, const std::string& target_path, bool& skipped) = 0;
    // The answer at the overwrite question ended the copy.
    virtual void end_at_question(std::size_t position, const std::string& target_path) = 0;
    // A check point: waits while paused; true once a cancel has come.
    virtual bool check_cancel() = 0;

protected:
    ~copy_steps() = default;
};

// None of these is owned: all belong to the job and live as long as it.
struct copy_resources {
    copy_list& list;
    target_tree& targets;
    target_file_system& files;
    guarded_dialog& requests;
    copy_report& report;
    skipped_kinds& skipped;
    const volume_lookup& volumes;
    copy_steps& steps;
};
