// target_tree: where the entries of a copy's list go in the target folder: each
// entry's parent in the list, its name there, and what the copy did with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "copy/copy_list.h"
#include "copy/target_naming.h"

class target_tree {
public:
    // None of these is owned; all must outlive the tree.
    target_tree(const copy_list& list, const std::string& target_folder, target_naming& naming);

    // Phase 1: the entries before `count` are the selection itself.
    void begin_list(std::size_t count);
    // Phase 1: the children of the directory at `directory` are entries [first, end).
    void end_children(std::size_t directory, std::size_t first, std::size_t end);

    // The entry's name in its target folder: renamed, or its volume name as
    // the naming writes it.
    std::string target_component(std::size_t i);
    // The entry's name before any renaming.
    std::string mapped_component(std::size_t i);
    // The entry's own name on its volume, which may hold a '\'.
    std::string_view volume_component(std::size_t i) const;
    // The target folder as the naming writes it, '\', the names of the
    // entry's parents and its own, joined by '\'.
    std::string full_path(std::size_t i);
    // The full path of the folder the entry goes into; valid until the next call.
    const std::string& parent_path(std::size_t i);

    // The entry is given another name in its folder, its children with it.
    void rename(std::size_t i, const std::string& component);
    bool renamed(std::size_t i) const { return renamed_.count(static_cast<std::uint32_t>(i)) != 0; }
    // This copy wrote the entry's target, under its own target component or,
    // when it took over an existing item, under the name that item had.
    void mark_made(std::size_t i);
    void mark_made(std::size_t i, const std::string& stored_name);
    // A directory this copy made itself rather than found: it held nothing before.
    void mark_made_new(std::size_t i);
    bool parent_made_new(std::size_t i) const;
    // No entry of the directory's contents is renamed, each goes under its own
    // volume name, and no name is there twice, so none of them meet where
    // names are exact.
    bool contents_keep_names(std::size_t directory);
    // The entry's target was not made; nothing below it is tried.
    void mark_skipped(std::size_t i);
    bool made(std::size_t i) const { return state_of(i) == state::made || state_of(i) == state::made_new; }
    bool parent_skipped(std::size_t i) const;
    bool top_level(std::size_t i) const { return parent_of(i) == no_parent; }
    // Levels below the selection: 0 for a top-level entry.
    std::size_t depth(std::size_t i) const;
    // Whether this copy wrote a sibling of the entry that its folder keeps as stored_name.
    bool made_sibling_named(std::size_t i, const std::string& stored_name);

private:
    static constexpr std::uint32_t no_parent = copy_list::no_parent;
    enum class state : std::uint8_t { pending, made, made_new, skipped };
    struct child_run {
        std::uint32_t directory;
        std::uint32_t first;
        std::uint32_t end;
    };

    std::uint32_t parent_of(std::size_t i) const { return i < list_.size() ? list_[i].parent : no_parent; }
    state state_of(std::size_t i) const { return i < states_.size() ? states_[i] : state::pending; }
    void set_state(std::size_t i, state done);
    const std::string& folder_text();
    std::string stored_name(std::size_t i);
    void index_siblings(std::uint32_t parent);

    const copy_list& list_;
    const std::string& target_folder_;
    target_naming& naming_;

    bool folder_read_ = false;
    std::string folder_text_;
    std::vector<state> states_;
    std::size_t top_level_count_ = 0;
    // In list order, as phase 1 scans the directories.
    std::vector<child_run> runs_;
    // The few names that are not the mapped ones: distinct names given by the
    // copy, and names under which an existing target was found.
    std::unordered_map<std::uint32_t, std::string> renamed_;
    std::unordered_map<std::uint32_t, std::string> stored_as_;
    // The stored names of the targets made in one folder, gathered when a name
    // there is first found taken.
    std::uint32_t indexed_parent_ = no_parent;
    bool index_valid_ = false;
    std::unordered_set<std::string> indexed_names_;
    // The last parent whose full path was asked, since files of one folder come together.
    std::uint32_t cached_parent_ = no_parent;
    std::string cached_parent_path_;
    // The directory contents_keep_names answered for last, and its answer.
    std::uint32_t names_checked_ = no_parent;
    bool names_kept_ = false;
};
