// Item paths as text, resolved to the item they name.
#include "views/item_path.h"

#include <optional>
#include <vector>

#include "views/kind_names.h"
#include "volume/mounted_volume.h"

namespace {

struct split_path {
    std::string label;
    std::vector<std::string> names;
    bool trailing_slash = false;
};

// "LABEL/a/b/" gives the label, the names a and b, and the trailing slash flag. "LABEL" and
// "LABEL/" both give no names and no flag.
split_path split(const std::string& path) {
    split_path parts;
    const auto slash = path.find('/');
    parts.label = path.substr(0, slash);
    if (slash == std::string::npos) return parts;
    std::string rest = path.substr(slash + 1);
    // Only one closing slash is taken off. "LABEL/a//" therefore keeps an empty second name, which
    // resolve_item_path refuses.
    if (!rest.empty() && rest.back() == '/') {
        parts.trailing_slash = true;
        rest.pop_back();
    }
    if (rest.empty()) return parts;
    std::size_t begin = 0;
    for (;;) {
        const auto end = rest.find('/', begin);
        // For the last name end is npos, and substr cuts the oversized length down to what is
        // left.
        parts.names.push_back(rest.substr(begin, end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return parts;
}

// Never returns, which is why the callers can use a volume or child right after their check.
[[noreturn]] void no_such_item(const std::string& path) { throw item_path_error("No such item '" + path + "'"); }

[[noreturn]] void not_a_directory(const std::string& path) {
    throw item_path_error("'" + path + "' is not a directory");
}

// The volume pointer is dereferenced unchecked, so the entry needs a mounted volume.
dir_entry partition_entry(const volume_entry& volume, std::size_t index) {
    dir_entry entry;
    entry.partition_index = static_cast<std::int32_t>(index);
    entry.kind = item_kind::partition;
    entry.type_name = kind_name(entry.kind);
    entry.item = volume.volume->root();
    entry.name = volume.label;
    return entry;
}

}  // namespace

std::string child_item_path(const std::string& parent_path, const std::string& name) {
    return parent_path + name + "/";
}

dir_entry resolve_item_path(const volume_list& volumes, const std::string& path) {
    const split_path parts = split(path);
    std::size_t index = 0;
    while (index < volumes.size() && volumes[index].label != parts.label) ++index;
    // The first partition with a matching label wins when several share it.
    if (index == volumes.size()) no_such_item(path);

    dir_entry entry = partition_entry(volumes[index], index);
    mounted_volume& volume = *volumes[index].volume;
    std::string current_path = child_item_path("", parts.label);  // of the directory searched next
    for (const std::string& name : parts.names) {
        if (name.empty()) no_such_item(path);
        bool is_directory = false;
        const auto child = volume.look_up(entry.item.id, name, is_directory);
        // is_directory tells of the item searched, not of the child. It is tested first so that
        // "LABEL/file/x" is reported as 'LABEL/file' not being a directory, rather than as a
        // missing item.
        if (!is_directory) not_a_directory(current_path.substr(0, current_path.size() - 1));
        if (!child) no_such_item(path);
        entry.item = *child;
        entry.kind = child->kind;
        entry.type_name = kind_name(entry.kind);
        entry.name = child->name;
        // Taken before current_path grows by the child's name, so it stays the path of the parent.
        entry.location = current_path;
        current_path = child_item_path(current_path, child->name);
    }
    // The kind is still partition only when the path had no names. A link is not followed, so one
    // with a trailing slash is refused like a file.
    if (parts.trailing_slash && entry.kind != item_kind::partition && entry.kind != item_kind::directory)
        not_a_directory(path.substr(0, path.size() - 1));
    return entry;
}
