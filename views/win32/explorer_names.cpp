// explorer_names: the volumes' names in the tree, the folder box, the title and
// the list's strip; item paths keep the labels the console tool types.
#include <windows.h>

#include "base/wide_text.h"
#include "views/volume_names.h"
#include "views/win32/explorer_views.h"

std::string explorer_views::shown_volume_name(const volume_entry& entry) const {
    return policy_.explorer_words ? volume_display_name(entry) : entry.label;
}

void explorer_views::add_volume_item(std::size_t volume_index, const volume_entry& entry) {
    const std::string shown = shown_volume_name(entry);
    HTREEITEM item = tree_->insert_partition(tree_->root(), entry.label, volume_index, shown);
    folder_box_->add_line(item_kind::partition, shown, item, 1);
}

std::string explorer_views::shown_path(HTREEITEM item) const {
    std::string path = item_path(item);
    if (!policy_.explorer_words || !tree_) return path;
    const std::optional<std::size_t> index = tree_->find_volume_index(item);
    const volume_entry* entry = index ? volumes_.find(static_cast<std::int32_t>(*index)) : nullptr;
    if (!entry || path.compare(0, entry->label.size(), entry->label) != 0) return path;
    return shown_volume_name(*entry) + path.substr(entry->label.size());
}

LRESULT explorer_views::on_tree_info_tip(NMHDR& header) {
    // Both forms carry the item and the buffer at the same places; only the text's width differs.
    auto& tip = reinterpret_cast<NMTVGETINFOTIPW&>(header);
    if (!policy_.explorer_words || !tip.pszText || tip.cchTextMax <= 0 || tree_->parent(tip.hItem) != tree_->root())
        return 0;
    const std::optional<std::string> name = tree_->text(tip.hItem);
    if (!name) return 0;
    if (header.code == TVN_GETINFOTIPA)
        lstrcpynA(reinterpret_cast<char*>(tip.pszText), name->c_str(), tip.cchTextMax);
    else
        lstrcpynW(tip.pszText, wide_of(*name, CP_ACP).c_str(), tip.cchTextMax);
    return 0;
}
