// What the console tool needs from the host system: the physical drives and a
// binary standard output.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "disk/device_api.h"

// The machine's physical drives, or none where the tool cannot read them.
std::unique_ptr<device_api> physical_drive_api();

// The arguments after the program name. On Windows they are taken from the
// wide command line as UTF-8, so that names typed there match the UTF-8 names
// Linux volumes hold, byte for byte.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// An argument as the host's file calls take a path: on Windows the ANSI code
// page of the narrow calls, elsewhere the bytes as given.
std::string host_path_of(const std::string& argument);

// Makes standard output pass bytes unchanged (no line-end translation).
void set_binary_stdout();
