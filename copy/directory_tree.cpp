// Phase 2 of a copy job: the directories of the list made in the target folder.
#include <optional>

#include "copy/copy_job.h"
#include "copy/target_name.h"
#include "base/last_error.h"
#include "base/win32_error.h"

bool copy_job::make_directory_tree() {
    requests_.set_phase_text(copy_phase::make_directory_tree, "Makeing directory tree...");
    // Parents stand before their children in the list, so each parent is made first.
    for (std::size_t i = 0; i < entries_.size() && !check_cancel(); ++i) {
        if (entries_[i].kind != item_kind::directory) continue;
        if (!make_directory(i)) return false;
    }
    bytes_per_step_ = total_bytes_ / progress_range;
    if (bytes_per_step_ == 0) bytes_per_step_ = 1;
    return true;
}

bool copy_job::make_directory(std::size_t position) {
    if (modern()) return make_modern_directory(position);
    const std::string path = targets_.full_path(position);
    requests_.set_item_text("Creating directory '" + path + "'");
    if (target_files_.create_directory(path)) return true;
    const std::uint32_t code = win32::last_error();
    if (code == win32::error_already_exists) return true;  // an existing directory is reused
    const win32::win32_error failure("Can't creat directory '" + path + "'", code);
    requests_.report_error(failure.what());
    return false;
}

// A directory that existed before the copy is reused; one that this copy made
// under the same name (another case, or a name mapped alike) makes this one
// take a distinct name; a file in its place, or a name the target refuses,
// leaves it and its contents out.
bool copy_job::make_modern_directory(std::size_t position) {
    if (targets_.parent_skipped(position)) {
        targets_.mark_skipped(position);
        return true;
    }
    std::string path = targets_.full_path(position);
    requests_.set_item_text("Creating directory '" + path + "'");
    unsigned k = 1;
    std::optional<std::string> earlier;
    for (;;) {
        if (target_files_.create_directory(path)) {
            targets_.mark_made(position);
            if (earlier) note_distinct_name(position, *earlier);
            return true;
        }
        const std::uint32_t code = win32::last_error();
        const auto existing = code == win32::error_already_exists ? target_files_.find_existing(path) : std::nullopt;
        if (existing && targets_.made_sibling_named(position, existing->name)) {
            if (!earlier) earlier = targets_.parent_path(position) + '\\' + existing->name;
            if (!next_distinct_name(position, k, true)) break;
            path = targets_.full_path(position);
            continue;
        }
        if (existing && existing->directory) {
            targets_.mark_made(position, existing->name);
            if (earlier) note_distinct_name(position, *earlier);
            return true;
        }
        const win32::win32_error failure("Can't creat directory '" + path + "'", code);
        return pass_over_target(position, failure.what(), code);
    }
    const win32::win32_error failure("Can't creat directory '" + path + "'", win32::error_already_exists);
    return pass_over_target(position, failure.what(), win32::error_already_exists);
}
