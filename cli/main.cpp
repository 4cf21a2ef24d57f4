// fennrook-cli: the console tool's entry point.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_session.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"
#include "cli/luks_keys.h"
#include "cli/usage.h"
#include "base/win32_error.h"
#include "disk/container/container_error.h"
#include "disk/image_device_api.h"
#include "fennrook_version.h"

namespace {

// The images as drives, each checked first: the scan ends at the first drive
// that cannot be opened, which would hide a missing image and the ones after it.
std::unique_ptr<device_api> drives_for(const std::vector<std::string>& images, program_mode mode,
                                       const container::image_open_options& options, std::vector<std::string>& kinds,
                                       std::string& problem) {
    if (images.empty()) return physical_drive_api();
    // The paths stay UTF-8, as the wide command line gave them: the image files
    // open through the wide calls in both modes.
    auto drives = std::make_unique<image_device_api>(images, mode);
    drives->set_image_options(options);
    for (std::size_t index = 0; index < images.size(); ++index) {
        const std::string& image = images[index];
        std::optional<std::string> reason;
        // Modern mode reads the image's container now, so that a damaged one is named
        // before any drive is scanned; a file locked by a running machine says so.
        // The drives then read the container opened here; the file is looked at
        // for a reason only when it did not open.
        if (mode == program_mode::modern) {
            try {
                kinds.push_back(drives->image_kind(index));
            } catch (const container::refused_image_path& e) {
                reason = e.message() + " (--allow-image-path '" + e.path() + "' opens it)";
            } catch (const win32::win32_error& e) {
                reason = image_file_problem(image);
                if (!reason || e.code() == container::error_sharing_violation) reason = e.what();
            } catch (const std::exception& e) {
                reason = image_file_problem(image);
                if (!reason) reason = e.what();
            }
        } else {
            reason = image_file_problem(image);
        }
        if (reason) {
            problem = "cannot open image '" + image + "': " + *reason;
            return nullptr;
        }
    }
    return drives;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto args = parse_tool_arguments(command_line_arguments(argc, argv), error);
    if (!args) return usage_error(error);
    if (args->help) {
        print_usage(stdout);
        return exit_success;
    }
    if (args->version) {
        std::puts(FENNROOK_VERSION_LINE);
        return exit_success;
    }
    const command_row* command = find_command(args->command);
    if (!command) return usage_error("unknown command '" + args->command + "'");
    std::string problem;
    std::vector<std::string> kinds;
    auto drives = drives_for(args->images, args->mode, {args->allowed_image_paths}, kinds, problem);
    if (!problem.empty()) return argument_error(problem);
    if (!drives) return usage_error("no image given: the physical drives can be read on Windows only");

    std::vector<secure_bytes> keys;
    for (const key_file_argument& file : args->key_files) {
        auto key = read_key_file(file, problem);
        if (!key) return argument_error(problem);
        keys.push_back(std::move(*key));
    }

    cli_session session(std::move(drives), args->mode, stdout, stderr);
    session.set_drive_kinds(std::move(kinds));
    session.set_luks_keys(std::move(keys));
    int code = exit_success;
    try {
        code = command->run(session, args->command_args);
    } catch (const std::exception& e) {
        // What the window's last-resort handler would show: the error's own text.
        session.report(e.what());
        return exit_error_reported;
    }
    if (code == exit_success && !session.flush()) return exit_error_reported;
    if (code == exit_success && session.error_reported()) return exit_error_reported;
    if (code == exit_success && session.read_short_of_linux()) return exit_read_short_of_linux;
    return code;
}
