// The console tool's command table.
#include "cli/command.h"

const std::vector<command_row>& command_table() {
    static const std::vector<command_row> rows = {
        {"ls", ls_command, "[--tsv] [ITEM]", "the partitions, or the children of directory ITEM"},
        {"stat", stat_command, "ITEM", "the properties of ITEM"},
        {"find", find_command, "[--tsv] ITEM PATTERN...", "the items below ITEM whose names match PATTERN"},
        {"cat", cat_command, "ITEM", "the bytes of the regular file ITEM"},
        {"copy", copy_command, "[--overwrite=ask|all|none] [--report FILE] [--jobs N] TARGET ITEM...",
         "ITEMs copied into the existing folder TARGET"},
        // Further commands get one row each here.
    };
    return rows;
}

const command_row* find_command(const std::string& name) {
    // Names must match exactly, case included; the row returned stays valid because the table is
    // static.
    for (const command_row& row : command_table())
        if (name == row.name) return &row;
    return nullptr;
}
