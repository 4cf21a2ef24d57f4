// copy_options: what the one who starts a copy tells its job beyond the items and the folder.
#pragma once
#include "disk/program_mode.h"

struct copy_options {
    // Classic: names go to the ANSI calls as bytes, the first name that cannot
    // be created ends the copy, and only files get their times. Modern: the
    // names of target_component_name in modern mode through the wide calls, a
    // distinct name for a name this copy already wrote, skipped kinds and
    // renames told to the dialog, names that cannot be created reported and
    // passed over, and folder times.
    program_mode mode = program_mode::classic;
};
