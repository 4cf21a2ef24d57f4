// copy_summary: how a copy on the console ends: the lines that sum it up on
// standard error, and the exit code. Every end-of-copy line is written here.
#pragma once
#include <cstdint>

#include "cli/cli_session.h"
#include "cli/console_copy_dialog.h"

struct copy_outcome {
    bool cancelled = false;  // by Ctrl+C
    question_stop stop = question_stop::none;
    bool error_reported = false;
    std::uint64_t existing_files_kept = 0;
};

// The counts first, then why the copy ended early, if it did.
int finish_copy(cli_session& session, const copy_outcome& outcome);
