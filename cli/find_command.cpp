// find: the item path of every entry below ITEM whose name matches the
// pattern, as the window's search matches names; links are not followed.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "cli/command.h"
#include "cli/escapes.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "views/attributes_text.h"
#include "views/kind_names.h"
#include "views/name_pattern.h"
#include "volume/item_id_text.h"
#include "volume/mounted_volume.h"

namespace {

enum class found_format { paths, tsv };

// Rows are written out in pieces of about this size.
constexpr std::size_t flush_size = 64 * 1024;

struct folder_to_search {
    item_id id;
    std::string path;  // its item path, the names' bytes as stored
};

class found_rows {
public:
    found_rows(cli_session& session, found_format format) : session_(session), format_(format) {}
    ~found_rows() { flush(); }
    found_rows(const found_rows&) = delete;
    found_rows& operator=(const found_rows&) = delete;

    void add(const volume_item& item, const std::string& name, const std::string& path) {
        if (format_ == found_format::tsv)
            pending_ += item_id_text(item.id) + '\t' + kind_name(item.kind) + '\t' + attributes_text(item.mode) +
                        '\t' + std::to_string(item.size) + '\t' + std::to_string(item.mtime.seconds) + '\t' +
                        tsv_field(name) + '\t' + tsv_field(path) + '\n';
        else
            pending_ += listed_name(path) + '\n';
        if (pending_.size() >= flush_size) flush();
    }
    void flush() {
        if (pending_.empty()) return;
        session_.write(pending_);
        pending_.clear();
    }

private:
    cli_session& session_;
    found_format format_;
    std::string pending_;
};

// Searches every folder below the first, depth first in the volume's order;
// one that cannot be read is reported and the rest still searched.
void search(cli_session& session, mounted_volume& volume, folder_to_search first, const name_pattern& pattern,
            found_rows& rows) {
    std::vector<folder_to_search> pending{std::move(first)};
    // A folder linked below itself on a damaged volume is searched once.
    std::set<item_id> searched;
    while (!pending.empty()) {
        folder_to_search folder = std::move(pending.back());
        pending.pop_back();
        if (!searched.insert(folder.id).second) {
            rows.flush();
            session.report("Folder '" + listed_name(folder.path) + "' is met again below itself; not searched again");
            continue;
        }
        std::vector<folder_to_search> below;
        try {
            volume.list(folder.id, [&](const volume_item& child) {
                const std::string path = folder.path + '/' + child.name;
                if (pattern.matches(child.name)) rows.add(child, child.name, path);
                if (child.kind == item_kind::directory && !child.stray_dot) below.push_back({child.id, path});
            });
        } catch (const ext2fs::ext2fs_error& e) {
            rows.flush();
            session.report(error_while_text(e, "reading folder '" + listed_name(folder.path) + "'."));
        }
        // The first child folder is searched next.
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()), std::make_move_iterator(below.rend()));
    }
}

}  // namespace

int find_command(cli_session& session, const command_arguments& args) {
    found_format format = found_format::paths;
    std::optional<std::string> item;
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        if (arg == "--tsv" && !item)
            format = found_format::tsv;
        else if (!item && !arg.empty() && arg[0] == '-')
            return usage_error("find: unknown option '" + arg + "'");
        else if (!item)
            item = arg;
        else
            words.push_back(arg);
    }
    if (!item || words.empty()) return usage_error("find takes an ITEM and a PATTERN");
    const name_pattern pattern(words);
    if (pattern.empty()) return usage_error("find: the PATTERN holds no word");
    // The rows end in "\n" on every system.
    set_binary_stdout();
    const auto entry = look_up_item(session, *item);
    if (!entry) return exit_error_reported;
    mounted_volume& volume = volume_of(session, *entry);
    const std::string path = entry->kind == item_kind::partition ? entry->name : entry->location + entry->name;
    found_rows rows(session, format);
    if (entry->kind != item_kind::partition && entry->kind != item_kind::directory) return exit_success;
    search(session, volume, {entry->item.id, path}, pattern, rows);
    rows.flush();
    return session.error_reported() ? exit_error_reported : exit_success;
}
