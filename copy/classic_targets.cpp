// A classic copy's targets: names as bytes for the ANSI calls, and the first
// target that cannot be made ends the copy.
#include <optional>

#include "base/error_while_text.h"
#include "base/last_error.h"
#include "base/win32_error.h"
#include "copy/target_name.h"
#include "copy/target_policies.h"

// Makes the directories and files of a classic copy through the job's target file system, dialog
// and report. When a target cannot be made, the text is shown, recorded against the entry and used
// to end the report early, and the method returns false. A file that already exists is no failure
// yet: the job decides whether it is replaced, kept or ends the copy.
std::string classic_target_policy::component(std::string_view volume_name) {
    return target_component_name(volume_name);
}

// An item that may not take the place of what is in the target is not copied,
// and reported so; the copy goes on.
void classic_target_policy::refuse(std::size_t position, const std::string& text) {
    job_.requests.report_error(text);
    job_.steps.fail(position, text);
    job_.targets.mark_skipped(position);
}

// A link, or a file this copy wrote before under a name that Windows takes for
// this one (another case, a trailing dot, a character mapped alike): neither is
// ever replaced; a file that was there before the copy goes by the answers.
std::optional<std::string> classic_target_policy::never_replaced(std::size_t position, const std::string& path) {
    const auto existing = job_.files.find_existing(path);
    if (!existing) return std::nullopt;
    if (existing->link)
        return "'" + path + "' is a link in the target folder, which a copy never follows: '" +
               job_.list.path(position) + "' was not copied.";
    if (!existing->directory && job_.targets.made_sibling_named(position, existing->name))
        return "The name '" + path + "' meets '" + existing->name + "', written before by this copy: '" +
               job_.list.path(position) + "' was not copied.";
    return std::nullopt;
}

bool classic_target_policy::passed_over(std::size_t position) {
    if (!job_.targets.parent_skipped(position)) return false;
    job_.targets.mark_skipped(position);
    job_.steps.settle(position);
    return true;
}

bool classic_target_policy::make_directory(std::size_t position) {
    if (passed_over(position)) return true;
    const std::string path = job_.targets.full_path(position);
    job_.requests.set_item_text("Creating directory '" + path + "'");
    const bool made = job_.files.create_directory(path);
    const std::uint32_t code = made ? 0 : win32::last_error();
    if (!made && code == win32::error_already_exists) {
        const auto existing = job_.files.find_existing(path);
        if (existing && existing->link) {
            refuse(position, "'" + path + "' is a link in the target folder, which a copy never follows: '" +
                                 job_.list.path(position) + "' was not copied.");
            return true;
        }
    }
    // An existing directory is reused.
    if (made || code == win32::error_already_exists) {
        job_.steps.settle(position);
        return true;
    }
    const win32::win32_error failure("Can't creat directory '" + path + "'", code);
    job_.requests.report_error(failure.what());
    job_.steps.fail(position, failure.what());
    job_.report.end_early(failure.what());
    return false;
}

bool classic_target_policy::create_target(file_copy_state& state, std::size_t position, bool& skipped) {
    creation_mode mode = job_.steps.remembered_answer() == overwrite_answer::yes_to_all ? creation_mode::create_always
                                                                                : creation_mode::create_new;
    for (;;) {
        if (mode == creation_mode::create_always) {
            if (const auto refused = never_replaced(position, state.target_file_path)) {
                refuse(position, *refused);
                skipped = true;
                return true;
            }
        }
        const win32::handle_t handle = job_.files.create_file(state.target_file_path, mode);
        if (handle != win32::invalid_handle_value) {
            state.handle = target_file(job_.files, handle);
            job_.targets.mark_made(position);
            return true;
        }
        const std::uint32_t code = win32::last_error();
        // A target that is there even after CREATE_ALWAYS would be asked about without end.
        if (code != win32::error_file_exists || mode == creation_mode::create_always) {
            const win32::win32_error failure("Error occured while creating file", code);
            const std::string text = error_while_text(failure, "creating file '" + state.target_file_path + "'.");
            job_.requests.report_error(text);
            job_.steps.fail(position, text);
            job_.report.end_early(text);
            return false;
        }
        if (const auto refused = never_replaced(position, state.target_file_path)) {
            refuse(position, *refused);
            skipped = true;
            return true;
        }
        switch (job_.steps.decide_existing(state.target_file_path, position)) {
            case existing_target::replace: mode = creation_mode::create_always; continue;
            case existing_target::keep: return job_.steps.keep_existing_target(position, state.target_file_path, skipped);
            case existing_target::stop: job_.steps.end_at_question(position, state.target_file_path); return false;
        }
    }
}
