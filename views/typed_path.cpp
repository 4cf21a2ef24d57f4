// typed_path: splitting a typed path and following it down a volume.
#include "views/typed_path.h"

#include "volume/mounted_volume.h"

std::vector<std::string> typed_path_names(std::string_view text) {
    std::vector<std::string> names;
    std::string name;
    for (const char c : text) {
        if (c != '/' && c != '\\') {
            name += c;
            continue;
        }
        // "LABEL//dir/" gives LABEL and dir: the second slash finds name empty.
        if (!name.empty()) names.push_back(std::move(name));
        // A moved-from string holds an unspecified value, so it must be emptied before the next
        // name.
        name.clear();
    }
    if (!name.empty()) names.push_back(std::move(name));
    return names;
}

typed_folder find_typed_folder(mounted_volume& volume, item_id folder, const std::vector<std::string>& names) {
    typed_folder found;
    for (const std::string& name : names) {
        bool is_folder = false;
        const std::optional<volume_item> child = volume.look_up(folder, name, is_folder);
        if (!child || child->kind != item_kind::directory) {
            // The folders already found stay in names, so the caller learns how far the path led;
            // not_a_folder tells an item of another kind from no item at all.
            found.missing = name;
            found.not_a_folder = child.has_value();
            return found;
        }
        // The name as stored, which the tree shows.
        found.names.push_back(child->name.empty() ? name : child->name);
        folder = child->id;
    }
    return found;
}
