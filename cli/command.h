// The commands of the console tool: one function each, in its own file.
#pragma once
#include <string>
#include <vector>

#include "cli/cli_session.h"

using command_arguments = std::vector<std::string>;

// Runs with the arguments after the command name; returns the exit code.
// Usage errors are checked before anything is read from the drives.
using command_function = int(cli_session& session, const command_arguments& args);

command_function ls_command;    // cli/ls_command.cpp
command_function stat_command;  // cli/stat_command.cpp
command_function cat_command;   // cli/cat_command.cpp
command_function find_command;  // cli/find_command.cpp
command_function copy_command;  // cli/copy_command.cpp, when the copy engine is built in

struct command_row {
    const char* name;
    command_function* run;
    const char* synopsis;  // the arguments, for the usage text
    const char* summary;
};

// The table in the order of the usage text; none for an unknown name.
const std::vector<command_row>& command_table();
const command_row* find_command(const std::string& name);
