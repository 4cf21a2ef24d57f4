// folder_box_lines: adding, dropping and re-inserting the folder box's lines.
#include "views/folder_box_lines.h"

#include <algorithm>

namespace {

// Counted in bytes. The entry and the box are given the same cut text, so the two stay equal.
constexpr std::size_t max_line_text = 255;

// These lines outlive a sync. What ensure_entry inserts is of kind directory, so the next sync
// drops it again.
bool is_fixed_line(const folder_box_entry& e) noexcept {
    return e.kind == item_kind::unknown || e.kind == item_kind::partition;
}

}  // namespace

void folder_box_lines::add_line(item_kind kind, const std::string& text, tree_item_id item, int level,
                                folder_box_control& box) {
    entries_.push_back({kind, text.substr(0, max_line_text), item, level, 0});
    box.insert_line(entries_.size() - 1, entries_.back().text);
}

void folder_box_lines::rename(tree_item_id item, const std::string& text, folder_box_control& box) {
    const std::optional<std::size_t> line = find(item);
    if (!line) return;
    entries_[*line].text = text.substr(0, max_line_text);
    // The box has no call to change a text, so the line goes out and comes back at the same
    // position.
    box.delete_line(*line);
    box.insert_line(*line, entries_[*line].text);
}

// The pointer goes into entries_, so adding or dropping lines can leave it dangling.
const folder_box_entry* folder_box_lines::entry_at(std::ptrdiff_t line) const noexcept {
    if (line < 0 || static_cast<std::size_t>(line) >= entries_.size()) return nullptr;
    return &entries_[static_cast<std::size_t>(line)];
}

std::optional<std::size_t> folder_box_lines::find(tree_item_id item) const noexcept {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.item == item; });
    if (found == entries_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - entries_.begin());
}

void folder_box_lines::sync(tree_item_id item, const folder_tree& tree, folder_box_control& box) {
    // From the last line back: an erasure shifts only lines already looked at, so p names the same
    // line in entries_ and in the box.
    for (std::size_t p = entries_.size(); p-- > 0;) {
        if (!is_fixed_line(entries_[p])) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(p));
            box.delete_line(p);
        }
    }
    // When no way leads to the root, the directory lines stay dropped, no entry is current and the
    // box's selection is cleared.
    const std::optional<folder_box_place> place = ensure_entry(item, tree, box);
    for (folder_box_entry& e : entries_) e.current = 0;
    if (place) entries_[place->position].current = 1;
    box.select_line(place ? std::optional<std::size_t>(place->position) : std::nullopt);
}

std::optional<folder_box_place> folder_box_lines::ensure_entry(tree_item_id item, const folder_tree& tree,
                                                               folder_box_control& box) {
    // The way from the item up to the root, walked down again from the root: no
    // recursion, however deep the tree has been opened.
    std::vector<tree_item_id> way{item};
    while (!tree.is_root(way.back())) {
        const tree_item_id parent = way.back() == 0 ? 0 : tree.parent_of(way.back());
        // Given up before the first insertion, so a failed call leaves the lines as they were.
        if (parent == 0) return std::nullopt;
        way.push_back(parent);
    }

    // The root's parent position counts as 0.
    std::size_t parent_position = 0;
    // Level -1 makes the root level 0. With lines root, A, B and the item A/x/y, the root is found
    // at 0 and A at 1; x goes in at 2 with level 2, y at 3 with level 3, and B moves down to 4.
    folder_box_place place{0, -1};
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        place.level += 1;
        if (const auto found = find(*it)) {
            place.position = *found;
        } else {
            // The limit matters when there are no lines yet: the root then goes in at 0, not 1.
            place.position = std::min(parent_position + 1, entries_.size());
            // A text that cannot be read still gives a line, an empty one, so the directories
            // below it have a parent line.
            const std::string text = tree.text_of(*it).value_or(std::string()).substr(0, max_line_text);
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(place.position),
                            {item_kind::directory, text, *it, place.level, 0});
            box.insert_line(place.position, text);
        }
        parent_position = place.position;
    }
    return place;
}
