// copy_dialog: what a copy job needs from whoever shows it (the progress window,
// the console tool, the tests), with the answers its questions give.
#pragma once
#include <cstdint>
#include <string>

#include "copy/overwrite_answer.h"
#include "copy/skipped_kinds.h"

// Answers of ask_retry: those of a Retry/Cancel message box.
namespace retry_answer {
inline constexpr int retry = 4;   // IDRETRY
inline constexpr int cancel = 2;  // IDCANCEL
}  // namespace retry_answer

// What a copy knows of the file it would write over a target that exists.
struct copied_file_facts {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since 1970-01-01 00:00:00 UTC
};

// The phases of a run, in their order.
enum class copy_phase { prepare_file_list, make_directory_tree, copy_files };

// The progress bar runs from 0 to this position.
inline constexpr std::uint32_t progress_range = 400;

// Every call but close_when_done comes from the job's worker thread and returns
// only once it has been carried out. After a cancel the job asks nothing it can
// do without (texts and progress are dropped, questions count as "stop"), but a
// request raised just before the cancel may still be under way: whoever waits
// for the worker at the end must keep serving requests during that wait (the
// window: sent messages, e.g. through MsgWaitForMultipleObjects), or the two
// threads wait for each other.
class copy_dialog {
public:
    virtual ~copy_dialog() = default;

    virtual void set_phase_text(const std::string& text) = 0;
    // Which phase the next set_phase_text names, for a dialog that shows more
    // than the text in one of them; one that shows only the text ignores it.
    virtual void set_phase(copy_phase) {}
    virtual void set_item_text(const std::string& text) = 0;
    // 0 to progress_range; a position above the range shows a full bar.
    virtual void set_progress(std::uint32_t position) = 0;
    // The full target path.
    virtual overwrite_answer ask_overwrite(const std::string& target_path) = 0;
    // The same question with the file being copied, for a dialog that shows more
    // than the path; one that shows only the path need not override it.
    virtual overwrite_answer ask_overwrite_file(const std::string& target_path, const copied_file_facts&) {
        return ask_overwrite(target_path);
    }
    // Returns one of retry_answer.
    virtual int ask_retry(const std::string& text) = 0;
    // Returns only if the user chose to go on.
    virtual void report_error(const std::string& text) = 0;
    // Modern mode only. A line of the copy's report that asks nothing, such as
    // a file given a distinct name; the copy goes on.
    virtual void report_note(const std::string& text) = 0;
    // Modern mode only, once per run when the file list is made: the items
    // left out because a copy makes only files and directories.
    virtual void report_skipped(const skipped_kinds& skipped) = 0;
    // The last call of a run; returns at once without waiting for anyone.
    virtual void close_when_done() = 0;
};
