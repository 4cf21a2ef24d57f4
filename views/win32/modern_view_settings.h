// modern_view_settings: what modern mode remembers for the views beyond the
// classic values: the columns the user sized, the sort of the folder lists,
// the folder last shown, Copy to's last target and whether copies are marked
// as from another computer. The front end keeps them (shell/modern_settings).
#pragma once
#include <cstdint>
#include <string>

struct modern_view_settings {
    // Bit c: column c of the folder lists was sized by the user, so its saved
    // width stands; bit 8 + c: the same for the partition list. Any other
    // column is fitted to its contents at each fill.
    std::uint32_t sized_columns = 0;
    // The folder lists' sort; a column of -1: none remembered.
    std::int32_t sort_column = -1;
    std::int32_t sort_direction = 1;
    // The item path of the folder last shown ("LABEL/dir/"); empty for My Computer.
    std::string last_folder;
    // Where Copy to last copied (UTF-8); its folder dialog opens there.
    std::string last_copy_target;
    // Files that Copy to, a drag or a paste writes carry the Zone.Identifier of a
    // file from another computer; Open, Save as and Show in folder always do.
    bool mark_copies = true;
};
