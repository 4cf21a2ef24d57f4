// command_line: the program's arguments as Windows passed them, in UTF-8. Windows only.
#pragma once
#include <optional>
#include <string>
#include <vector>

// Every argument after the program's own name, in order, read from the wide
// command line so that no name is lost to the ANSI code page; nothing when the
// command line cannot be split.
std::optional<std::vector<std::string>> wide_command_line_arguments();
