// ls: the partitions, or the children of a directory in on-disk order.
#include <optional>
#include <string>
#include <vector>

#include "cli/column_text.h"
#include "cli/command.h"
#include "cli/escapes.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "volume/item_id_text.h"
#include "volume/mounted_volume.h"
#include "views/attributes_text.h"
#include "views/date_text.h"
#include "views/error_texts.h"
#include "views/kind_names.h"
#include "views/size_text.h"

namespace {

// Prints either the partitions or the contents of one item, as aligned columns or as tab-separated
// rows. ls_command reads all its arguments before anything is written, then hands over to
// list_partitions or list_item. For an item, a directory walk feeds item_rows one child at a time:
// tab-separated rows leave in pieces, while columns are held until finish, when the table is
// fitted and written. Problems are reported after the rows, so that messages do not land among
// them.
enum class listing_format { columns, tsv };

// Tab-separated rows are written out in pieces of about this size.
constexpr std::size_t tsv_flush_size = 64 * 1024;

// On a terminal the rows fit its width, the names cut where needed; the last
// column is kept free, as a console wraps a line that fills it.
void fit_to_terminal(column_text& table, std::size_t name_column) {
    // A width of 80 leaves 79 for the table; a width of 1 is kept, as taking one away would leave
    // nothing. Output that goes to no terminal has no width, so its names are not cut.
    if (const auto width = terminal_width(stdout)) table.fit(*width > 1 ? *width - 1 : *width, name_column);
}

void list_partitions(cli_session& session, listing_format format) {
    const volume_list& volumes = session.volumes();
    // Locked LUKS volumes keep their rows, after the volumes that can be read.
    const std::vector<const partition*> locked = session.locked_volumes();
    if (format == listing_format::tsv) {
        std::string out;
        const auto add = [&](const std::string& label, const partition& p) {
            out += tsv_field(label) + '\t' + tsv_field(p.shown_type()) + '\t' + std::to_string(p.size()) + '\t' +
                   tsv_field(p.location()) + '\n';
        };
        for (const volume_entry& v : volumes) {
            session.note_volume_read(*v.volume);
            add(v.label, v.owner());
        }
        for (const partition* p : locked) add(p->name(), *p);
        session.write(out);
        return;
    }
    // A fourth column names the container of a virtual machine's disk.
    bool any_container = false;
    for (const volume_entry& v : volumes)
        any_container = any_container || !session.drive_kind(v.owner().drive().value).empty();
    std::vector<column_alignment> columns{column_alignment::left, column_alignment::left, column_alignment::right};
    if (any_container) columns.push_back(column_alignment::left);
    column_text table(columns);
    for (const volume_entry& v : volumes) {
        session.note_volume_read(*v.volume);
        const partition& p = v.owner();
        std::vector<std::string> row{listed_name(v.label), terminal_line(p.shown_type()),
                                     megabyte_text(static_cast<std::uint64_t>(p.size()))};
        if (any_container) {
            const std::string kind = session.drive_kind(p.drive().value);
            row.push_back(kind.empty() ? "raw image" : terminal_line(kind));
        }
        table.add_row(row);
    }
    for (const partition* p : locked) {
        std::vector<std::string> row{p->name(), p->shown_type(), megabyte_text(static_cast<std::uint64_t>(p->size()))};
        if (any_container) {
            const std::string kind = session.drive_kind(p->drive().value);
            row.push_back(kind.empty() ? "raw image" : kind);
        }
        table.add_row(row);
    }
    fit_to_terminal(table, 0);
    table.write([&](const std::string& piece) { session.write(piece); });
}

// The cells of a huge folder's listing in columns are not kept past this; its
// rows are written on a second walk instead, so memory stays flat.
constexpr std::size_t kept_cells_bytes = 4u << 20;

// Collects the rows of one listing and writes them as they are due.
class item_rows {
public:
    item_rows(cli_session& session, listing_format format, program_mode mode)
        : session_(session),
          format_(format),
          mode_(mode),
          table_({column_alignment::left, column_alignment::right, column_alignment::left, column_alignment::left,
                  column_alignment::right}) {
        table_.keep_at_most(kept_cells_bytes);
    }

    void add(const volume_item& item, const std::string& name) {
        const item_kind kind = item.kind;
        const std::uint64_t size = item.size;
        const std::int64_t mtime = item.mtime.seconds;
        if (format_ == listing_format::tsv) {
            pending_ += item_id_text(item.id) + '\t' + kind_name(kind) + '\t' +
                        attributes_text(item.mode) + '\t' + std::to_string(size) + '\t' +
                        std::to_string(mtime) + '\t' + tsv_field(name) + '\n';
            if (pending_.size() >= tsv_flush_size) write_pending();
            return;
        }
        ++added_;
        table_.add_row(cells_of(item, name));
    }

    // Everything added so far, also when the listing stopped part way; false
    // when the rows are still to be written again, with again and finish_again.
    bool finish() {
        if (format_ == listing_format::columns) {
            fit_to_terminal(table_, 0);
            if (!table_.kept_all()) return false;
            table_.write([this](const std::string& piece) { session_.write(piece); });
            return true;
        }
        write_pending();
        return true;
    }

    // The rows added before, given again in the same order; those past the
    // count first added are not written.
    void again(const volume_item& item, const std::string& name) {
        if (written_again_ == added_) return;
        ++written_again_;
        table_.write_row(cells_of(item, name), pending_);
        if (pending_.size() >= tsv_flush_size) write_pending();
    }
    void finish_again() { write_pending(); }

private:
    std::vector<std::string> cells_of(const volume_item& item, const std::string& name) const {
        return {listed_name(name), size_text(item.size), kind_name(item.kind), list_date_text(item.mtime.seconds, view_policy_for(mode_).times),
                attributes_text(item.mode)};
    }

    void write_pending() {
        session_.write(pending_);
        // Emptied after each write, or the next piece would repeat these rows.
        pending_.clear();
    }

    cli_session& session_;
    listing_format format_;
    program_mode mode_;
    column_text table_;
    std::string pending_;
    std::size_t added_ = 0;
    std::size_t written_again_ = 0;
};

int list_item(cli_session& session, const std::string& path, listing_format format) {
    const auto entry = look_up_item(session, path);
    if (!entry) return exit_error_reported;
    mounted_volume& volume = volume_of(session, *entry);
    item_rows rows(session, format, volume.read_mode());
    if (entry->kind != item_kind::partition && entry->kind != item_kind::directory) {
        // Like ls of a file: the item itself.
        rows.add(entry->item, entry->name);
        rows.finish();
        return exit_success;
    }
    std::vector<std::string> strays;
    const item_id folder = entry->item.id;
    std::optional<std::string> failure;
    try {
        volume.list(folder, [&](const volume_item& child) {
            rows.add(child, child.name);
            if (child.stray_dot) strays.push_back(child.name + "' (inode " + std::to_string(child.id.low) + ")");
        });
    } catch (const ext2fs::ext2fs_error& e) {
        failure = error_while_text(e, "scaning directory.");
    }
    if (!rows.finish()) {
        // A read-only volume lists the same rows again; the damage that ended
        // the first walk ends this one at the same row, and is told once.
        try {
            volume.list(folder, [&](const volume_item& child) { rows.again(child, child.name); });
        } catch (const ext2fs::ext2fs_error&) {
        }
        rows.finish_again();
    }
    if (failure) {
        session.report(*failure);
        return exit_error_reported;
    }
    // Listed, and named as the damage they are.
    for (const std::string& stray : strays)
        session.report("Directory '" + path + "' holds a record named '" + stray + " that is not its own");
    return strays.empty() ? exit_success : exit_error_reported;
}

}  // namespace

int ls_command(cli_session& session, const command_arguments& args) {
    listing_format format = listing_format::columns;
    std::optional<std::string> item;
    // Options and ITEM may come in either order, so --tsv also counts after the path. The first
    // argument that does not fit ends the command with nothing listed.
    for (const std::string& arg : args) {
        if (arg == "--tsv")
            format = listing_format::tsv;
        else if (!arg.empty() && arg[0] == '-')
            return usage_error("ls: unknown option '" + arg + "'");
        else if (item)
            return usage_error("ls takes at most one ITEM");
        else
            item = arg;
    }
    // The rows end in "\n" on every system.
    if (format == listing_format::tsv) set_binary_stdout();
    // An empty ITEM still counts as given and goes to the lookup; only a missing one lists the
    // partitions.
    if (!item) {
        list_partitions(session, format);
        return exit_success;
    }
    return list_item(session, *item, format);
}
