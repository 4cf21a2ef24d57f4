// The console tool's host seam on Windows: raw drives and a binary stdout.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "cli/host_console.h"
#include "disk/win32_device_api.h"

std::unique_ptr<device_api> physical_drive_api()
{
    return std::make_unique<win32_device_api>();
}

void set_binary_stdout()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
