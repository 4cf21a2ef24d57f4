// copy_options: what the one who starts a copy tells its job beyond the items and the folder.
#pragma once
#include "base/program_mode.h"

struct copy_options {
    // Picks the job's target policy (copy/target_policy.h).
    program_mode mode = program_mode::classic;
};
