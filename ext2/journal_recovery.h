// journal_recovery: the internal journal of a volume that needs recovery,
// replayed in memory: what to lay over the partition's reads, and the line
// that tells the user what was replayed, or why nothing was.
#pragma once
#include <memory>
#include <string>

#include "ext2/journal_overlay.h"

class ext2_volume;

struct journal_recovery {
    std::unique_ptr<journal_overlay> overlay;  // none when nothing is replayed
    std::string warning;
    // Linux would replay what this leaves out: the tool's commands end with
    // exit 3 where they read such a volume.
    bool short_of_linux = false;
};

// Reads the journal through the volume as it stands; never throws for a
// damaged journal, which ends the replay where the damage lies.
journal_recovery recover_journal(ext2_volume& volume);
