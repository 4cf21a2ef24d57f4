// find: the item path of every entry below ITEM whose name matches the
// pattern, as the window's search matches names; links are not followed.
#include <optional>
#include <string>
#include <vector>

#include "base/error_while_text.h"
#include "cli/command.h"
#include "cli/escapes.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "views/attributes_text.h"
#include "views/kind_names.h"
#include "views/name_pattern.h"
#include "views/tree_search.h"
#include "volume/item_id_text.h"
#include "volume/mounted_volume.h"

namespace {

// Searches the tree below one item and writes a row for each match. find_command reads the
// arguments, resolves the item and hands its id and path to search, whose callbacks feed matches
// to found_rows and problems to the session. found_rows gathers rows and passes them to the
// session in large pieces, so it must be flushed before a message is reported. The exit code comes
// from the session's error state once the last rows are out.
enum class found_format { paths, tsv };

// Rows are written out in pieces of about this size.
constexpr std::size_t flush_size = 64 * 1024;

// Keeps a reference to the session, which must outlive it. Copying is off because two copies would
// each write the same pending rows when destroyed.
class found_rows {
public:
    found_rows(cli_session& session, found_format format) : session_(session), format_(format) {}
    // Covers a search left by an exception: rows found until then are still written.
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
        // Tested after a whole row is added, so a piece ends at a row's end and may pass 65536
        // bytes by part of that row.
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

// One that cannot be read is reported and the rest still searched.
void search(cli_session& session, mounted_volume& volume, item_id first, const std::string& path,
            const name_pattern& pattern, found_rows& rows) {
    // The callbacks capture this function's parameters by reference and must not be kept after it
    // returns.
    tree_search_events events;
    events.found = [&](const volume_item& item, const std::string& folder) {
        rows.add(item, item.name, folder + '/' + item.name);
    };
    events.unreadable = [&](const std::string& folder, const std::exception& e) {
        // Rows found before the unreadable folder go to the session ahead of the message about it.
        rows.flush();
        session.report(error_while_text(e, "reading folder '" + listed_name(folder) + "'."));
    };
    events.met_again = [&](const std::string& folder) {
        rows.flush();
        session.report("Folder '" + listed_name(folder) + "' is met again below itself; not searched again");
    };
    std::uint64_t searched = 0;
    search_tree(volume, first, path, pattern, events, searched);
}

}  // namespace

int find_command(cli_session& session, const command_arguments& args) {
    found_format format = found_format::paths;
    std::optional<std::string> item;
    std::vector<std::string> words;
    // Options count only before ITEM. After it every argument is a pattern word, a leading dash
    // included: "find --tsv disk/docs -x" looks for "-x".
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
    // A partition's path is its name alone. Elsewhere location and name are joined as they are, so
    // location has to bring its own separator; search adds the '/' below this path.
    const std::string path = entry->kind == item_kind::partition ? entry->name : entry->location + entry->name;
    found_rows rows(session, format);
    if (entry->kind != item_kind::partition && entry->kind != item_kind::directory) return exit_success;
    search(session, volume, entry->item.id, path, pattern, rows);
    // The destructor would flush only after the return value is worked out; flushing here lets
    // whatever the session records while writing count in the exit code.
    rows.flush();
    return session.error_reported() ? exit_error_reported : exit_success;
}
