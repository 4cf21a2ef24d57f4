// xfs_mount: XFS's registration in the modern mount list.
#pragma once
#include "volume/mount_registry.h"

file_system_registration xfs_registration();
