// The console tool's host seam elsewhere: no raw drives; stdout is already binary.
#include "cli/host_console.h"

std::unique_ptr<device_api> physical_drive_api()
{
    return nullptr;
}

void set_binary_stdout() {}
