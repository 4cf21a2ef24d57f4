// copy: items of the volumes copied into an existing folder by the copy engine,
// with progress and questions on the console.
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "copy/console_copy_dialog.h"
#include "copy/console_host.h"
#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "views/volume_list.h"

namespace {

// As a shell reports a command ended by Ctrl+C.
constexpr int exit_interrupted = 130;

struct copy_arguments {
    std::optional<overwrite_policy> overwrite;
    std::string target;
    std::vector<std::string> items;
};

std::optional<overwrite_policy> policy_named(const std::string& name) {
    if (name == "ask") return overwrite_policy::ask;
    if (name == "all") return overwrite_policy::all;
    if (name == "none") return overwrite_policy::none;
    return std::nullopt;
}

// None, with the reason in error, when the arguments are not usable.
std::optional<copy_arguments> parse(const command_arguments& args, std::string& error) {
    copy_arguments parsed;
    std::size_t i = 0;
    for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
        const std::string option = "--overwrite=";
        if (args[i].rfind(option, 0) != 0) {
            error = "copy: unknown option '" + args[i] + "'";
            return std::nullopt;
        }
        parsed.overwrite = policy_named(args[i].substr(option.size()));
        if (!parsed.overwrite) {
            error = "copy: --overwrite takes ask, all or none";
            return std::nullopt;
        }
    }
    if (args.size() - i < 2) {
        error = "copy takes a TARGET folder and at least one ITEM";
        return std::nullopt;
    }
    parsed.target = args[i];
    parsed.items.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    return parsed;
}

}  // namespace

int copy_command(cli_session& session, const command_arguments& args) {
    std::string error;
    const auto parsed = parse(args, error);
    if (!parsed) return usage_error(error);
    // The arguments are UTF-8; a classic copy takes its folder as the ANSI calls read it.
    const copy_options options{session.mode()};
    const std::string target =
        options.mode == program_mode::classic ? host_path_of(parsed->target) : parsed->target;
    host_target_files target_files(options.mode);
    if (!target_files.folder_exists(target)) {
        session.report("The target folder '" + parsed->target + "' does not exist");
        return exit_error_reported;
    }

    std::vector<dir_entry> entries;
    for (const std::string& item : parsed->items)
        if (auto entry = look_up_item(session, item)) entries.push_back(std::move(*entry));
    if (entries.empty()) return exit_error_reported;

    const volume_list& volumes = session.volumes();
    const volume_lookup volume_at = [&volumes](std::int32_t index) -> ext2_volume& {
        if (index < 0 || static_cast<std::size_t>(index) >= volumes.size())
            throw std::out_of_range("Invalid partition");
        return *volumes[static_cast<std::size_t>(index)].volume;
    };

    const bool typing = standard_input_is_terminal();
    copy_job* running = nullptr;
    console_copy_dialog dialog(
        stderr, standard_error_is_terminal() ? progress_display::redrawn : progress_display::lines,
        parsed->overwrite.value_or(typing ? overwrite_policy::ask : overwrite_policy::none),
        typing ? retry_policy::ask : retry_policy::cancel, read_input_line,
        [&running] { return running->copied_bytes(); });
    copy_job job(entries, target, dialog, volume_at, target_files, options);
    running = &job;

    // Ctrl+C is the confirmed Cancel of the window: the partial target goes,
    // the files copied before stay.
    interrupt_catcher interrupts;
    if (!job.start()) {
        session.report("Can't start the copy");
        return exit_error_reported;
    }
    bool cancelled = false;
    while (!job.wait(50)) {
        if (!cancelled && interrupts.interrupted()) {
            job.cancel();
            cancelled = true;
        }
    }
    if (cancelled) {
        session.report("Copy cancelled");
        return exit_interrupted;
    }
    const std::string skipped = skipped_kinds_text(dialog.skipped());
    if (!skipped.empty()) std::fprintf(stderr, "%s\n", skipped.c_str());
    return dialog.error_reported() || session.error_reported() ? exit_error_reported : exit_success;
}
