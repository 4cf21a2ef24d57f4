// A modern copy's targets: names for the wide calls, distinct names where names
// meet, targets that cannot be made passed over, the kinds left out told, and
// the folder times set at the end.
#include <algorithm>
#include <optional>

#include "base/error_while_text.h"
#include "base/last_error.h"
#include "base/trace_error.h"
#include "base/utf8_text.h"
#include "base/win32_error.h"
#include "copy/file_time.h"
#include "copy/link_target.h"
#include "copy/target_failure.h"
#include "copy/target_name.h"
#include "copy/target_policies.h"
#include "copy/worker_thread.h"

std::string modern_target_policy::component(std::string_view volume_name) {
    return utf8_name(modern_component_name(volume_name),
                     [this](const std::string& ansi) { return job_.files.utf8_of_ansi(ansi); });
}

std::string modern_target_policy::folder(const std::string& given) {
    return utf8_folder(given, [this](const std::string& ansi) { return job_.files.utf8_of_ansi(ansi); });
}

void modern_target_policy::leave_out(std::size_t position) {
    const copy_item& item = job_.list[position];
    job_.skipped.count(item.kind);
    std::string what;
    switch (item.kind) {
        case item_kind::link:
            what = "a link to '" + link_target(job_.volumes(item.partition_index), item.id) + "'";
            break;
        case item_kind::fifo: what = "a fifo"; break;
        case item_kind::socket: what = "a socket"; break;
        case item_kind::character_device: what = "a character device"; break;
        case item_kind::block_device: what = "a block device"; break;
        default: what = "an item of unknown kind"; break;
    }
    job_.report.add(report_outcome::left_out, job_.list.path(position), what);
}

void modern_target_policy::note_mapped_name(std::size_t position) {
    const std::string volume_name(job_.targets.volume_component(position));
    const std::string mapped = job_.targets.mapped_component(position);
    if (mapped != volume_name)
        job_.report.add(report_outcome::mapped, job_.list.path(position),
                         "'" + volume_name + "' -> '" + mapped + "'", job_.targets.full_path(position));
}

void modern_target_policy::list_done() { job_.requests.report_skipped(job_.skipped); }

// A directory that existed before the copy is reused; one that this copy made
// under the same name (another case, or a name mapped alike) makes this one
// take a distinct name; a file in its place, or a name the target refuses,
// leaves it and its contents out.
bool modern_target_policy::make_directory(std::size_t position) {
    target_tree& targets = job_.targets;
    if (targets.parent_skipped(position)) {
        targets.mark_skipped(position);
        job_.steps.fail(position, "its folder was not made");
        return true;
    }
    std::string path = targets.full_path(position);
    job_.requests.set_item_text("Creating directory '" + path + "'");
    unsigned k = 1;
    std::optional<std::string> earlier;
    bool met_link = false;
    for (;;) {
        if (job_.files.create_directory(path)) {
            targets.mark_made_new(position);
            note_mapped_name(position);
            if (earlier) note_distinct_name(position, *earlier, met_link);
            job_.steps.settle(position);
            return true;
        }
        const std::uint32_t code = win32::last_error();
        const auto existing =
            code == win32::error_already_exists ? job_.files.find_existing(path) : std::nullopt;
        // A link in the target is a name that meets, never a folder to write into.
        if (existing && (existing->link || targets.made_sibling_named(position, existing->name))) {
            if (!earlier) {
                earlier = targets.parent_path(position) + '\\' + existing->name;
                met_link = existing->link;
            }
            if (!next_distinct_name(position, k, true)) break;
            path = targets.full_path(position);
            continue;
        }
        if (existing && existing->directory) {
            targets.mark_made(position, existing->name);
            note_mapped_name(position);
            if (earlier) note_distinct_name(position, *earlier, met_link);
            job_.steps.settle(position);
            return true;
        }
        const win32::win32_error failure("Can't creat directory '" + path + "'", code);
        return pass_over_target(position, failure.what(), code);
    }
    const win32::win32_error failure("Can't creat directory '" + path + "'", win32::error_already_exists);
    return pass_over_target(position, failure.what(), win32::error_already_exists);
}

bool modern_target_policy::passed_over(std::size_t position) {
    // Its folder was left out, and reported.
    if (!job_.targets.parent_skipped(position)) return false;
    job_.targets.mark_skipped(position);
    job_.steps.fail(position, "its folder was not made");
    return true;
}

// Every target is first made as a new file, so that one this copy wrote is
// never replaced: a name taken by such a target makes this one take a distinct
// name; a target that existed before the copy goes through the overwrite
// answers; a name the target refuses leaves the file out.
bool modern_target_policy::create_target(file_copy_state& state, std::size_t position, bool& skipped) {
    target_tree& targets = job_.targets;
    target_file_system& files = job_.files;
    unsigned k = 1;
    std::optional<std::string> earlier;
    bool met_link = false;
    for (;;) {
        win32::handle_t handle = files.create_file(state.target_file_path, creation_mode::create_new);
        std::optional<std::string> taken_over;
        std::uint32_t code = win32::last_error();
        if (handle == win32::invalid_handle_value) {
            const bool taken = code == win32::error_file_exists || code == win32::error_already_exists ||
                               code == win32::error_access_denied;
            const auto existing = taken ? files.find_existing(state.target_file_path) : std::nullopt;
            if (existing && (existing->link || targets.made_sibling_named(position, existing->name))) {
                if (!earlier) {
                    earlier = targets.parent_path(position) + '\\' + existing->name;
                    met_link = existing->link;
                }
                if (!next_distinct_name(position, k, false)) {
                    code = win32::error_file_exists;
                } else {
                    state.target_file_path = targets.full_path(position);
                    continue;
                }
            } else if (existing && !existing->directory) {
                switch (job_.steps.decide_existing(state.target_file_path, position)) {
                    case existing_target::replace: break;
                    case existing_target::keep:
                        return job_.steps.keep_existing_target(position, state.target_file_path, skipped);
                    case existing_target::stop: job_.steps.end_at_question(position, state.target_file_path); return false;
                }
                handle = files.create_file(state.target_file_path, creation_mode::create_always);
                taken_over = existing->name;
                code = win32::last_error();
            }
        }
        if (handle == win32::invalid_handle_value) {
            const win32::win32_error failure("Error occured while creating file", code);
            skipped = true;
            return pass_over_target(position,
                                    error_while_text(failure, "creating file '" + state.target_file_path + "'."), code);
        }
        state.handle = target_file(files, handle);
        if (taken_over)
            targets.mark_made(position, *taken_over);
        else
            targets.mark_made(position);
        note_mapped_name(position);
        if (earlier) note_distinct_name(position, *earlier, met_link);
        return true;
    }
}

// In a folder this copy made, where names meet only where their bytes do and
// every name is its volume name, no target meets another: the writer makes it.
bool modern_target_policy::writer_makes_target(std::size_t position) {
    target_tree& targets = job_.targets;
    if (!job_.files.names_are_exact() || !targets.parent_made_new(position)) return false;
    if (!targets.contents_keep_names(job_.list[position].parent)) return false;
    targets.mark_made(position);
    return true;
}

void modern_target_policy::files_done() {
    // Writing a folder's contents changes its time, so folders come last.
    if (!job_.steps.check_cancel()) set_folder_times();
}

bool modern_target_policy::pass_over_target(std::size_t position, const std::string& text, std::uint32_t code) {
    job_.requests.report_error(text);
    job_.steps.fail(position, text);
    if (creation_failure_ends_copy(code, job_.targets.top_level(position))) {
        job_.report.end_early(text);
        return false;
    }
    job_.targets.mark_skipped(position);
    return true;
}

bool modern_target_policy::next_distinct_name(std::size_t position, unsigned& k, bool directory) {
    target_tree& targets = job_.targets;
    const std::string mapped = targets.mapped_component(position);
    // Names this copy wrote are passed over without asking the target.
    do {
        if (++k > max_distinct_name) return false;
    } while (targets.made_sibling_named(position, distinct_name(mapped, k, directory)));
    targets.rename(position, distinct_name(mapped, k, directory));
    return true;
}

void modern_target_policy::note_distinct_name(std::size_t position, const std::string& earlier_path, bool link) {
    const std::string path = job_.list.path(position);
    const char* what = link ? "', a link in the target, which a copy never follows"
                            : "', written before by this copy";
    job_.report.add(report_outcome::renamed, path,
                     "copied as '" + job_.targets.full_path(position) + "': its name meets '" + earlier_path + what,
                     job_.targets.full_path(position));
    job_.requests.report_note("The name of '" + path + "' meets '" + earlier_path + what + "; it is copied as '" +
                               job_.targets.full_path(position) + "'.");
}

void modern_target_policy::set_folder_times() {
    for (std::size_t i = 0; i < job_.list.size() && !job_.steps.check_cancel(); ++i) {
        if (job_.list[i].kind != item_kind::directory || !job_.targets.made(i)) continue;
        if (!job_.files.set_directory_time(job_.targets.full_path(i), unix_to_filetime(job_.list[i].mtime)))
            trace_error("Can't set folder time: ", win32::last_error());
    }
}

unsigned modern_target_policy::writer_count(const copy_options& options) const {
    if (options.jobs > 0) return std::min(options.jobs, max_copy_jobs);
    // One per core, from two (a write may wait while another reads) to eight.
    return std::clamp(available_cores(), 2u, 8u);
}
