// The console tool's arguments before the command, and its usage text.
#include "cli/usage.h"

#include <algorithm>
#include <cstring>

#include "cli/command.h"
#include "cli/exit_codes.h"

std::optional<tool_arguments> parse_tool_arguments(std::vector<std::string> argv, std::string& error)
{
    tool_arguments parsed;
    parsed.mode = take_mode_flag(argv);
    std::size_t i = 0;
    for (; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (arg == "-i") {
            if (i + 1 == argv.size()) {
                error = "-i needs an image file";
                return std::nullopt;
            }
            parsed.images.push_back(argv[++i]);
        } else if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        } else if (arg == "--version") {
            parsed.version = true;
            return parsed;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else {
            break;
        }
    }
    if (i == argv.size()) {
        error = "no command given";
        return std::nullopt;
    }
    parsed.command = argv[i];
    parsed.command_args.assign(argv.begin() + static_cast<std::ptrdiff_t>(i) + 1, argv.end());
    return parsed;
}

void print_usage(std::FILE* to)
{
    std::fputs("usage: fennrook-cli [--classic] [-i IMAGE]... COMMAND [ARGS]\n"
               "\n"
               "  --classic MBR layouts and ext2 volumes with 128-byte inodes only, copy\n"
               "            targets named through the ANSI code page (default: modern)\n"
               "  -i IMAGE  a disk image file as the next drive (0, 1, 2, ...); without -i\n"
               "            the physical drives are read (Windows only)\n"
               "  --help    this text\n"
               "  --version the program's version and build\n"
               "\n"
               "commands:\n",
               to);
    std::size_t width = 0;
    for (const command_row& row : command_table())
        width = std::max(width, std::strlen(row.name) + 1 + std::strlen(row.synopsis));
    for (const command_row& row : command_table()) {
        const std::string head = std::string(row.name) + " " + row.synopsis;
        std::fprintf(to, "  %-*s  %s\n", static_cast<int>(width), head.c_str(), row.summary);
    }
    std::fputs("\n"
               "ITEM is a partition label followed by a path: LABEL[/dir/.../name],\n"
               "for example Harddisk0_Partition1/usr/bin.\n"
               "Exit codes: 0 success, 1 an error was reported, 2 a usage error.\n",
               to);
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "fennrook-cli: %s\n\n", message.c_str());
    print_usage(stderr);
    return exit_usage_error;
}
