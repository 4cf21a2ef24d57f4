// The console tool's host seam elsewhere: no raw drives; stdout is already binary.
#include "cli/host_console.h"

std::unique_ptr<device_api> physical_drive_api()
{
    return nullptr;
}

std::vector<std::string> command_line_arguments(int argc, char** argv)
{
    return {argv + 1, argv + argc};
}

std::string host_path_of(const std::string& argument)
{
    return argument;
}

void set_binary_stdout() {}
