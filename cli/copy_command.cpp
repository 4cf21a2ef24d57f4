// copy: items of the volumes copied into an existing folder by the copy engine,
// with progress and questions on the console.
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console_copy_dialog.h"
#include "cli/copy_summary.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "copy/copy_job.h"
#include "copy/host_target_files.h"
#include "views/volume_list.h"

namespace {

struct copy_arguments {
    std::optional<overwrite_policy> overwrite;
    unsigned jobs = 0;  // 0: one writer per core, 2 to 8
    std::string report_file;
    std::string target;
    std::vector<std::string> items;
};

// N of --jobs N: 1 to max_copy_jobs.
std::optional<unsigned> jobs_given(const std::string& text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned n = static_cast<unsigned>(std::stoul(text));
    if (n < 1 || n > max_copy_jobs) return std::nullopt;
    return n;
}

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
        if (args[i] == "--report") {
            if (i + 1 == args.size()) {
                error = "copy: --report needs a FILE";
                return std::nullopt;
            }
            parsed.report_file = args[++i];
            continue;
        }
        if (args[i] == "--jobs" || args[i].rfind("--jobs=", 0) == 0) {
            std::string count;
            if (args[i] == "--jobs") {
                if (i + 1 == args.size()) {
                    error = "copy: --jobs needs a number";
                    return std::nullopt;
                }
                count = args[++i];
            } else {
                count = args[i].substr(7);
            }
            const auto jobs = jobs_given(count);
            if (!jobs) {
                error = "copy: --jobs takes a number from 1 to " + std::to_string(max_copy_jobs);
                return std::nullopt;
            }
            parsed.jobs = *jobs;
            continue;
        }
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
    const copy_options options{session.mode(), parsed->jobs};
    if (options.mode == program_mode::classic && parsed->jobs > 1)
        return usage_error("copy: --jobs is for modern mode; a classic copy has one worker");
    const std::string target = options.mode == program_mode::classic ? host_path_of(parsed->target) : parsed->target;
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
    const volume_lookup volume_at = [&volumes](std::int32_t index) -> mounted_volume& { return volumes.volume_at(index); };

    // The tool asks only where someone can answer, unless told to ask.
    const bool typing = standard_input_is_terminal();
    const bool redrawn = standard_error_is_terminal();
    const std::size_t line_width = redrawn ? terminal_width(stderr).value_or(80) - 1 : 0;
    copy_job* running = nullptr;
    console_copy_dialog dialog(
        stderr, redrawn ? progress_display::redrawn : progress_display::lines, line_width,
        parsed->overwrite.value_or(typing ? overwrite_policy::ask : overwrite_policy::none),
        typing ? retry_policy::ask : retry_policy::cancel,
        [typing]() -> std::optional<std::string> {
            auto line = read_input_line();
            // A terminal shows what was typed; answers from elsewhere are shown here.
            if (line && !typing) write_out(stderr, *line + "\n");
            return line;
        },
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
    // A Ctrl+C at a question ends the question, and so the job, before the
    // loop above may have seen it: it is still the user's cancel.
    cancelled = cancelled || interrupts.interrupted();
    return finish_copy(session, {cancelled, dialog.stopped_at_question(), dialog.error_reported(),
                                 job.existing_files_kept(), skipped_kinds_text(dialog.skipped()), &job.report(),
                                 options.mode == program_mode::modern, parsed->report_file});
}
