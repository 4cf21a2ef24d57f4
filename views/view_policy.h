// view_policy: what the views do the modern way, decided once per front end
// (or, for an item's texts, once per volume from the mode it was read with);
// the views ask these, never the program's mode.
#pragma once
#include "base/program_mode.h"

// How far the times a view shows reach.
enum class time_reach {
    since_1970_in_32_bits,  // nothing shown outside 1970..2038
    any_in_64_bits,         // before 1970 and past 2038 too
};

struct view_policy {
    // Handed to the disk and file-system readers below, which decide their own.
    program_mode reads = program_mode::classic;
    time_reach times = time_reach::since_1970_in_32_bits;
    // Created is the inode's birth time where the volume keeps one.
    bool birth_times = false;
    // The logical volumes of LVM groups follow the partitions; locked LUKS
    // drives keep a place and ask for their passphrase.
    bool volume_managers = false;
    // Names through the wide controls, decoded as UTF-8 and made safe to show.
    bool unicode_names = false;
    // Folders before files, sorted by shown name with the arrow on the header;
    // the tree's folders in the same order; column widths fitted and kept.
    bool explorer_sorting = false;
    // Sizes in KB/MB/GB as Explorer writes them; a selected partition counts.
    bool explorer_sizes = false;
    // Back/Forward, Refresh, Alt+Up and the other keys of Explorer; the folder in
    // the title and the last one opened again at start.
    bool explorer_navigation = false;
    // Enter and double-click open a file (never a program) or say why not.
    bool opens_files = false;
    // Copy to, drag-out, paste, image files added while running, and a question
    // before an image may open files outside its folder.
    bool shell_transfers = false;
    // Problems told in words of their own, once, in one message or notice,
    // rather than one error box each.
    bool plain_notices = false;
    // Properties of several items at once, and the sheets with the drive's origin.
    bool modern_sheets = false;
};

constexpr view_policy view_policy_for(program_mode mode) noexcept {
    if (mode == program_mode::classic) return {};
    return {.reads = mode,
            .times = time_reach::any_in_64_bits,
            .birth_times = true,
            .volume_managers = true,
            .unicode_names = true,
            .explorer_sorting = true,
            .explorer_sizes = true,
            .explorer_navigation = true,
            .opens_files = true,
            .shell_transfers = true,
            .plain_notices = true,
            .modern_sheets = true};
}
