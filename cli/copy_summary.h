// copy_summary: how a copy on the console ends: the lines that sum it up on
// standard error, and the exit code. Every end-of-copy line is written here.
#pragma once
#include <cstdint>
#include <string>

#include "cli/cli_session.h"
#include "cli/console_copy_dialog.h"
#include "copy/copy_report.h"

struct copy_outcome {
    bool cancelled = false;  // by Ctrl+C
    question_stop stop = question_stop::none;
    bool error_reported = false;
    std::uint64_t existing_files_kept = 0;
    std::string skipped_kinds;  // "Not copied: ..." in modern mode, or empty
    const copy_report* report = nullptr;
    bool modern = false;
    std::string report_file;  // where --report writes the report, or empty
};

// The counts first, then (modern mode) the report, then why the copy ended
// early and how many items it did not reach.
int finish_copy(cli_session& session, const copy_outcome& outcome);
