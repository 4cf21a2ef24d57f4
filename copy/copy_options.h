// copy_options: what the one who starts a copy tells its job beyond the items and the folder.
#pragma once
#include "base/program_mode.h"

struct copy_options {
    // Picks the job's target policy (copy/target_policy.h).
    program_mode mode = program_mode::classic;
    // Writers of a modern copy's files; 0 picks one per core the process may
    // run on, 2 to 8. A classic copy has its one worker whatever this says.
    unsigned jobs = 0;
};

// The most writers a copy starts, also when asked for more.
inline constexpr unsigned max_copy_jobs = 64;
