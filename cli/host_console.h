// What the console tool needs from the host system: the physical drives and a
// binary standard output.
#pragma once
#include <memory>

#include "disk/device_api.h"

// The machine's physical drives, or none where the tool cannot read them.
std::unique_ptr<device_api> physical_drive_api();

// Makes standard output pass bytes unchanged (no line-end translation).
void set_binary_stdout();
