// A classic copy's targets: names as bytes for the ANSI calls, and the first
// target that cannot be made ends the copy.
#include "base/error_while_text.h"
#include "base/last_error.h"
#include "base/win32_error.h"
#include "copy/copy_job.h"
#include "copy/target_name.h"
#include "copy/target_policies.h"

std::string classic_target_policy::component(std::string_view volume_name) {
    return target_component_name(volume_name);
}

// A link in the target is never written through: the item in its place is not
// copied, and reported so; the copy goes on.
void classic_target_policy::refuse_link(std::size_t position, const std::string& path) {
    const std::string text = "'" + path + "' is a link in the target folder, which a copy never follows: '" +
                             job_.list_.path(position) + "' was not copied.";
    job_.requests_.report_error(text);
    job_.fail(position, text);
    job_.targets_.mark_skipped(position);
}

bool classic_target_policy::is_link(const std::string& path) {
    const auto existing = job_.target_files_.find_existing(path);
    return existing && existing->link;
}

bool classic_target_policy::passed_over(std::size_t position) {
    if (!job_.targets_.parent_skipped(position)) return false;
    job_.targets_.mark_skipped(position);
    job_.settle(position);
    return true;
}

bool classic_target_policy::make_directory(std::size_t position) {
    if (passed_over(position)) return true;
    const std::string path = job_.targets_.full_path(position);
    job_.requests_.set_item_text("Creating directory '" + path + "'");
    const bool made = job_.target_files_.create_directory(path);
    const std::uint32_t code = made ? 0 : win32::last_error();
    if (!made && code == win32::error_already_exists && is_link(path)) {
        refuse_link(position, path);
        return true;
    }
    // An existing directory is reused.
    if (made || code == win32::error_already_exists) {
        job_.settle(position);
        return true;
    }
    const win32::win32_error failure("Can't creat directory '" + path + "'", code);
    job_.requests_.report_error(failure.what());
    job_.fail(position, failure.what());
    job_.report_.end_early(failure.what());
    return false;
}

bool classic_target_policy::create_target(file_copy_state& state, std::size_t position, bool& skipped) {
    creation_mode mode = job_.overwrite_answer_ == overwrite_answer::yes_to_all ? creation_mode::create_always
                                                                                : creation_mode::create_new;
    for (;;) {
        if (mode == creation_mode::create_always && is_link(state.target_file_path)) {
            refuse_link(position, state.target_file_path);
            skipped = true;
            return true;
        }
        const win32::handle_t handle = job_.target_files_.create_file(state.target_file_path, mode);
        if (handle != win32::invalid_handle_value) {
            state.handle = target_file(job_.target_files_, handle);
            return true;
        }
        const std::uint32_t code = win32::last_error();
        // A target that is there even after CREATE_ALWAYS would be asked about without end.
        if (code != win32::error_file_exists || mode == creation_mode::create_always) {
            const win32::win32_error failure("Error occured while creating file", code);
            const std::string text = error_while_text(failure, "creating file '" + state.target_file_path + "'.");
            job_.requests_.report_error(text);
            job_.fail(position, text);
            job_.report_.end_early(text);
            return false;
        }
        if (is_link(state.target_file_path)) {
            refuse_link(position, state.target_file_path);
            skipped = true;
            return true;
        }
        switch (job_.decide_existing(state.target_file_path, position)) {
            case existing_target::replace: mode = creation_mode::create_always; continue;
            case existing_target::keep: return job_.keep_existing_target(position, state.target_file_path, skipped);
            case existing_target::stop: job_.end_at_question(position, state.target_file_path); return false;
        }
    }
}
