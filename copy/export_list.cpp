// export_list: the walk of a selection into the items a drag offers.
#include "copy/export_list.h"

#include <map>
#include <set>
#include <utility>

#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "base/windows_case.h"
#include "copy/link_target.h"
#include "copy/target_name.h"
#include "copy/tree_guard.h"
#include "volume/mounted_volume.h"

namespace {

std::string left_out_reason(mounted_volume& volume, const dir_entry& entry) {
    switch (entry.kind) {
        case item_kind::link: return "a link to '" + link_target(volume, entry) + "'";
        case item_kind::fifo: return "a fifo";
        case item_kind::socket: return "a socket";
        case item_kind::character_device: return "a character device";
        case item_kind::block_device: return "a block device";
        default: return "an item of unknown kind";
    }
}

class export_walk {
public:
    export_walk(const volume_lookup& volumes, const ansi_reader& utf8_of_ansi)
        : volumes_(volumes), utf8_of_ansi_(utf8_of_ansi) {}

    // One item at `parent_path` (empty at the top); `source_path` names it in the report.
    void add(const dir_entry& entry, const std::string& parent_path, const std::string& source_path,
             std::size_t depth) {
        mounted_volume& volume = volumes_(entry.partition_index);
        const std::string mapped = utf8_name(modern_component_name(entry.name), utf8_of_ansi_);
        // The target as the drop folder will hold it: the drop folder itself is the shell's.
        if (mapped != entry.name)
            list_.report.add(report_outcome::mapped, source_path, "'" + entry.name + "' -> '" + mapped + "'",
                             parent_path.empty() ? mapped : parent_path + "\\" + mapped);
        if (entry.kind != item_kind::regular_file && entry.kind != item_kind::directory) {
            list_.report.add(report_outcome::left_out, source_path, left_out_reason(volume, entry));
            return;
        }
        const std::string name = distinct_offered_name(parent_path, mapped, entry.kind == item_kind::directory,
                                                       source_path);
        const std::string path = parent_path.empty() ? name : parent_path + "\\" + name;
        export_item item;
        item.partition_index = entry.partition_index;
        item.id = entry.item.id;
        item.directory = entry.kind == item_kind::directory;
        item.path = path;
        item.size = item.directory ? 0 : entry.item.size;
        item.mtime = entry.item.mtime.seconds;
        item.atime = entry.item.atime.seconds;
        if (entry.item.crtime) item.crtime = entry.item.crtime->seconds;
        list_.items.push_back(std::move(item));
        if (entry.kind == item_kind::directory) add_children(volume, entry, path, source_path, depth);
    }

    void fail(const std::string& source_path, const std::string& text) {
        list_.report.add(report_outcome::failed, source_path, text);
    }

    export_list take() { return std::move(list_); }

private:
    // Names that meet in one folder of the drop target would be one file there: the
    // later ones are offered as the modern copy names them, " (2)" and on. The names
    // are mapped already, so only case is left to make two of them meet.
    std::string distinct_offered_name(const std::string& parent_path, const std::string& name, bool directory,
                                      const std::string& source_path) {
        std::set<std::string>& taken = offered_names_[parent_path];
        if (taken.insert(windows_upper_case(name)).second) return name;
        for (unsigned k = 2;; ++k) {
            const std::string candidate = distinct_name(name, k, directory);
            if (!taken.insert(windows_upper_case(candidate)).second) continue;
            const std::string path = parent_path.empty() ? candidate : parent_path + "\\" + candidate;
            list_.report.add(report_outcome::renamed, source_path,
                             "offered as '" + path + "': its name meets '" +
                                 (parent_path.empty() ? name : parent_path + "\\" + name) + "'",
                             path);
            return candidate;
        }
    }

    void add_children(mounted_volume& volume, const dir_entry& directory, const std::string& path,
                      const std::string& source_path, std::size_t depth) {
        std::vector<dir_entry> children;
        try {
            guard_.enter(directory.partition_index, directory.item.id, depth);
            volume.list(directory.item.id, [&](const volume_item& child) {
                // A stray "." or ".." names a directory met elsewhere; it is not offered twice.
                if (child.stray_dot) return;
                dir_entry added;
                added.partition_index = directory.partition_index;
                added.item = child;
                added.kind = child.kind;
                added.name = child.name;
                children.push_back(std::move(added));
            });
        } catch (const ext2fs::ext2fs_error& failure) {
            list_.report.add(report_outcome::failed, source_path,
                             error_while_text(failure, "reading directory '" + source_path + "'."));
        }
        for (const dir_entry& child : children) add(child, path, source_path + "\\" + child.name, depth + 1);
    }

    const volume_lookup& volumes_;
    const ansi_reader& utf8_of_ansi_;
    export_list list_;
    tree_guard guard_;
    std::map<std::string, std::set<std::string>> offered_names_;
};

}  // namespace

export_list list_exports(const std::vector<dir_entry>& selection, const volume_lookup& volumes,
                         const ansi_reader& utf8_of_ansi) {
    export_walk walk(volumes, utf8_of_ansi);
    for (dir_entry entry : selection) {
        try {
            if (entry.kind == item_kind::partition) {
                // A partition is offered as a folder of its label holding its root's contents.
                entry.item = volumes(entry.partition_index).root();
                entry.kind = item_kind::directory;
            }
            walk.add(entry, {}, entry.name, 0);
        } catch (const ext2fs::ext2fs_error& failure) {
            walk.fail(entry.name, error_while_text(failure, "reading '" + entry.name + "'."));
        }
    }
    return walk.take();
}
