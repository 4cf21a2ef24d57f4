// file_system_mounts: the file systems a front end mounts in its mode. Classic
// mounts ext2 alone, as it always has; modern tries each file system registered
// here in turn.
#pragma once
#include "base/program_mode.h"
#include "volume/mount_registry.h"

mount_registry file_system_mounts(program_mode mode);
