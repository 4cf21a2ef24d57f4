// look_up_item: an ITEM argument resolved to its entry, or the failure reported.
#include "cli/item_lookup.h"

#include "cli/escapes.h"
#include "base/ext2fs_error.h"
#include "views/error_texts.h"
#include "views/item_path.h"

std::optional<dir_entry> look_up_item(cli_session& session, const std::string& argument) {
    try {
        return resolve_item_path(session.volumes(), item_argument(argument));
    } catch (const item_path_error& e) {
        // The message quotes the path; its fixed words hold no byte that changes.
        session.report(listed_name(e.what()));
    } catch (const ext2fs::ext2fs_error& e) {
        session.report(error_while_text(e, "scaning directory."));
    }
    return std::nullopt;
}

ext2_volume& volume_of(cli_session& session, const dir_entry& entry) {
    return session.volumes().volume_at(entry.partition_index);
}

std::string path_of(const dir_entry& entry) { return listed_name(entry.location + entry.name); }
