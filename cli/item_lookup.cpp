// look_up_item: an ITEM argument resolved to its entry, or the failure reported.
#include "cli/item_lookup.h"

#include "cli/escapes.h"
#include "base/ext2fs_error.h"
#include "disk/luks/locked_luks_volume.h"
#include "disk/partition.h"
#include "views/error_texts.h"
#include "views/item_path.h"

namespace {

// What to tell of an ITEM on a locked LUKS volume; none when it names none.
std::optional<std::string> locked_volume_named(cli_session& session, const std::string& path) {
    const std::string label = path.substr(0, path.find('/'));
    for (const partition* p : session.locked_volumes()) {
        if (p->name() != label) continue;
        const auto* volume = dynamic_cast<const locked_luks_volume*>(p->fs());
        const std::string version = luks_version_name(volume->version());
        if (!volume->refusal().empty())
            return listed_name(label) + " is a " + version + " volume that is not read: " + volume->refusal();
        return listed_name(label) + " is a locked " + version +
               " volume: unlock it with --passphrase-file FILE or --key-file FILE";
    }
    return std::nullopt;
}

}  // namespace

std::optional<dir_entry> look_up_item(cli_session& session, const std::string& argument) {
    try {
        dir_entry entry = resolve_item_path(session.volumes(), item_argument(argument));
        session.note_volume_read(volume_of(session, entry));
        return entry;
    } catch (const item_path_error& e) {
        if (const auto locked = locked_volume_named(session, item_argument(argument))) {
            session.report(*locked);
            return std::nullopt;
        }
        // The message quotes the path; its fixed words hold no byte that changes.
        session.report(listed_name(e.what()));
    } catch (const ext2fs::ext2fs_error& e) {
        session.report(error_while_text(e, "scaning directory."));
    }
    return std::nullopt;
}

mounted_volume& volume_of(cli_session& session, const dir_entry& entry) {
    return session.volumes().volume_at(entry.partition_index);
}

std::string path_of(const dir_entry& entry) { return listed_name(entry.location + entry.name); }
