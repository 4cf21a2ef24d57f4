// target_tree: the target names of a copy's entries, made from their parents'.
#include "copy/target_tree.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

// Works out where each list entry goes in the target by climbing its chain of parents, and
// remembers what the copy did with it. Phase 1 reports runs of children in ascending directory
// order, and both the name check and the sibling index find them by binary search. The copy then
// asks for paths, renames entries where needed and marks the outcome. Marks feed a name index of
// one folder at a time, which tells whether a name found in the target is this copy's own.
target_tree::target_tree(const copy_list& list, const std::string& target_folder, target_naming& naming)
    : list_(list), target_folder_(target_folder), naming_(naming) {}

void target_tree::begin_list(std::size_t count) {
    top_level_count_ = count;
    states_.clear();
}

void target_tree::end_children(std::size_t directory, std::size_t first, std::size_t end) {
    runs_.push_back(
        {static_cast<std::uint32_t>(directory), static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end)});
}

std::string_view target_tree::volume_component(std::size_t i) const {
    // A top-level name is one item of the volume, so one component in the target.
    return list_.component(i);
}

std::string target_tree::mapped_component(std::size_t i) { return naming_.component(volume_component(i)); }

std::string target_tree::target_component(std::size_t i) {
    // A name given by rename wins over the mapped one; entries without one are mapped afresh on
    // each call, so nothing is stored for them.
    const auto found = renamed_.find(static_cast<std::uint32_t>(i));
    return found != renamed_.end() ? found->second : mapped_component(i);
}

const std::string& target_tree::folder_text() {
    // A flag tells whether the folder was read, so the naming is asked once even if its answer is
    // empty.
    if (!folder_read_) {
        folder_read_ = true;
        folder_text_ = naming_.folder(target_folder_);
    }
    return folder_text_;
}

std::string target_tree::full_path(std::size_t i) {
    // The folder is used as given, even when it ends in '\'.
    return parent_path(i) + '\\' + target_component(i);
}

const std::string& target_tree::parent_path(std::size_t i) {
    const std::uint32_t parent = parent_of(i);
    if (parent == no_parent) return folder_text();
    if (parent != cached_parent_) {
        cached_parent_path_ = full_path(parent);
        // Set only after full_path returns, because that call recurses into parent_path and leaves
        // an ancestor's number and path in the cache.
        cached_parent_ = parent;
    }
    return cached_parent_path_;
}

void target_tree::rename(std::size_t i, const std::string& component) {
    renamed_[static_cast<std::uint32_t>(i)] = component;
    // Paths below the entry change with it.
    cached_parent_ = no_parent;
}

void target_tree::set_state(std::size_t i, state done) {
    // Grows to the whole list at once, so later marks seldom resize; the new slots are zero, which
    // is pending.
    if (i >= states_.size()) states_.resize(std::max(i + 1, list_.size()));
    states_[i] = done;
}

void target_tree::mark_made(std::size_t i) {
    set_state(i, state::made);
    // Only the folder indexed now needs the name added; another folder's names are gathered from
    // the states when it is asked about.
    if (index_valid_ && indexed_parent_ == parent_of(i)) indexed_names_.insert(target_component(i));
}

void target_tree::mark_made(std::size_t i, const std::string& stored_name) {
    set_state(i, state::made);
    // Kept only when it differs, as when "readme.txt" took over an item stored as "README.TXT";
    // stored_name falls back to the target component otherwise.
    if (stored_name != target_component(i)) stored_as_[static_cast<std::uint32_t>(i)] = stored_name;
    if (index_valid_ && indexed_parent_ == parent_of(i)) indexed_names_.insert(stored_name);
}

void target_tree::mark_made_new(std::size_t i) {
    // The plain mark comes first for its index update, then the state is raised to made_new, which
    // made() accepts as well.
    mark_made(i);
    set_state(i, state::made_new);
}

bool target_tree::parent_made_new(std::size_t i) const {
    const std::uint32_t parent = parent_of(i);
    return parent != no_parent && state_of(parent) == state::made_new;
}

bool target_tree::contents_keep_names(std::size_t directory) {
    const auto d = static_cast<std::uint32_t>(directory);
    if (names_checked_ == d) return names_kept_;
    names_checked_ = d;
    // Recorded as false beforehand, so each early return below leaves the right answer for the
    // next call.
    names_kept_ = false;
    const auto run = std::lower_bound(runs_.begin(), runs_.end(), d,
                                      [](const child_run& r, std::uint32_t k) { return r.directory < k; });
    if (run == runs_.end() || run->directory != d) return false;
    // A damaged folder may hold one name twice.
    std::unordered_set<std::string_view> seen;
    seen.reserve(run->end - run->first);
    for (std::uint32_t j = run->first; j < run->end; ++j) {
        // One changed name settles it: where the naming writes "a:b" as "a_b", it could meet a
        // real "a_b" beside it.
        if (renamed(j) || mapped_component(j) != volume_component(j)) return false;
        if (!seen.insert(volume_component(j)).second) return false;
    }
    names_kept_ = true;
    return true;
}

void target_tree::mark_skipped(std::size_t i) { set_state(i, state::skipped); }

std::size_t target_tree::depth(std::size_t i) const {
    std::size_t levels = 0;
    // For a\b\c the entry c passes b and a, giving 2.
    for (std::uint32_t parent = parent_of(i); parent != no_parent; parent = parent_of(parent)) ++levels;
    return levels;
}

bool target_tree::parent_skipped(std::size_t i) const {
    const std::uint32_t parent = parent_of(i);
    return parent != no_parent && state_of(parent) == state::skipped;
}

std::string target_tree::stored_name(std::size_t i) {
    const auto found = stored_as_.find(static_cast<std::uint32_t>(i));
    return found != stored_as_.end() ? found->second : target_component(i);
}

void target_tree::index_siblings(std::uint32_t parent) {
    indexed_names_.clear();
    indexed_parent_ = parent;
    // Needed beside indexed_parent_, since no_parent there also stands for the top level and could
    // not tell "nothing gathered yet".
    index_valid_ = true;
    std::size_t first = 0;
    std::size_t end = top_level_count_;
    if (parent != no_parent) {
        const auto run = std::lower_bound(runs_.begin(), runs_.end(), parent,
                                          [](const child_run& r, std::uint32_t d) { return r.directory < d; });
        // A directory with no run leaves a valid but empty index, so no name is found in it.
        if (run == runs_.end() || run->directory != parent) return;
        first = run->first;
        end = run->end;
    }
    for (std::size_t j = first; j < end; ++j)
        if (made(j)) indexed_names_.insert(stored_name(j));
}

bool target_tree::made_sibling_named(std::size_t i, const std::string& stored) {
    const std::uint32_t parent = parent_of(i);
    // The first question about a folder gathers its names, and further ones are plain lookups
    // until another folder is asked about.
    if (!index_valid_ || indexed_parent_ != parent) index_siblings(parent);
    return indexed_names_.count(stored) != 0;
}
