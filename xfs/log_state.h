// log_state: whether the internal log ends in an unmount record, that is,
// whether the volume was cleanly unmounted. The log is never replayed.
#pragma once

struct xfs_superblock;
class metadata_reader;

// True when the newest log record is not an unmount record (or cannot be found).
bool log_is_dirty(const xfs_superblock& sb, metadata_reader& reader);
