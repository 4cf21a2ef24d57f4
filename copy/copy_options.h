// copy_options: what the one who starts a copy tells its job beyond the items and the folder.
#pragma once
#include "base/program_mode.h"

struct copy_options {
    // Classic: each name goes as its bytes to the ANSI calls, the first target
    // that cannot be made ends the copy, files alone get their times. Modern:
    // names made safe by the modern table go to the wide calls as UTF-16; a
    // name this copy already wrote makes the next one take a distinct name;
    // targets that cannot be made are reported and passed over; the kinds left
    // out and the distinct names are told to the dialog; folders get their times.
    program_mode mode = program_mode::classic;
};
