// target_policy: what a copy's mode decides about its targets, chosen once
// when the job is made. Classic: each name goes as its bytes to the ANSI
// calls, the first target that cannot be made ends the copy, files alone get
// their times. Modern: names made safe for the wide calls and read as UTF-8, a
// name this copy already wrote makes the next one take a distinct name,
// targets that cannot be made are reported and passed over, the kinds left
// out are counted and told, folders get their times.
#pragma once
#include <cstddef>
#include <memory>

#include "base/program_mode.h"
#include "copy/copy_options.h"
#include "copy/copy_resources.h"
#include "copy/file_copy_state.h"
#include "copy/target_naming.h"

// The distinct names a modern copy tries for one target, "name (2)" to "name (n)".
inline constexpr unsigned max_distinct_name = 9999;

class target_policy : public target_naming {
public:
    // Phase 1: the item at position is of a kind that no copy makes (link,
    // device, fifo, socket).
    virtual void leave_out(std::size_t position) = 0;
    // Phase 1 has listed everything.
    virtual void list_done() = 0;
    // Phase 2: the directory at position; false ends the copy.
    virtual bool make_directory(std::size_t position) = 0;
    // Phase 3: whether the file at position is passed over before anything is
    // tried, because its folder was left out.
    virtual bool passed_over(std::size_t position) = 0;
    // Phase 3: the target of the file opened in state. False ends the copy;
    // skipped set: no target, the copy goes on with the next file.
    virtual bool create_target(file_copy_state& state, std::size_t position, bool& skipped) = 0;
    // Phase 3 with writers: whether the writer that copies the file at
    // position makes its target too, as a new file, since nothing decided in
    // list order can come of it; the target then counts as made.
    virtual bool writer_makes_target(std::size_t position) = 0;
    // Phase 3 came to its end with no file left.
    virtual void files_done() = 0;
    // Phase 3: how many writers copy the files' data; 0: the job's own thread
    // copies them one after another.
    virtual unsigned writer_count(const copy_options& options) const = 0;
    // The Win32 priority (thread_priority_...) of the job's thread and its writers.
    virtual int thread_priority() const = 0;
};

// The rules of the mode for what the job lends them, which must outlive them.
std::unique_ptr<target_policy> make_target_policy(program_mode mode, const copy_resources& job);
