// The console tool's arguments before the command, and its usage text.
#include "cli/usage.h"

#include <algorithm>
#include <cstring>

#include "cli/command.h"
#include "cli/escapes.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"

// Walks the options from left to right up to the first argument that is not one, which is the
// command. The program's own name must already be gone from argv, as index 0 is read like the
// rest. The first problem found ends the walk with its text in error; on success error is left as
// it was.
std::optional<tool_arguments> parse_tool_arguments(std::vector<std::string> argv, std::string& error) {
    tool_arguments parsed;
    // Taken before the loop, which has no branch for --classic: one still in argv when the loop
    // reaches it is refused as an unknown option.
    parsed.mode = take_mode_flag(argv);
    std::size_t i = 0;
    for (; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (arg == "-i") {
            // Tested before argv[++i] below, which would otherwise read past the end when the
            // option is the last argument.
            if (i + 1 == argv.size()) {
                error = "-i needs an image file";
                return std::nullopt;
            }
            // The next argument is the value whatever it looks like, so "-i --help" names an image
            // called --help. The increment here steps over the value and the loop's own one over
            // the option. Images keep the order given, which decides their drive numbers.
            parsed.images.push_back(argv[++i]);
        } else if (arg == "--allow-image-path") {
            if (i + 1 == argv.size()) {
                error = "--allow-image-path needs a path";
                return std::nullopt;
            }
            parsed.allowed_image_paths.push_back(argv[++i]);
        } else if (arg == "--passphrase-file" || arg == "--key-file") {
            if (i + 1 == argv.size()) {
                error = arg + " needs a file";
                return std::nullopt;
            }
            // arg stays bound to the option while ++i moves on to its value, so the kind is still
            // told from the option's name. Both kinds share one list, which keeps the order in
            // which the two options were mixed.
            parsed.key_files.push_back(
                {arg == "--key-file" ? key_file_kind::whole : key_file_kind::passphrase, argv[++i]});
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once: no command is needed and what follows is not looked at. A mistake
            // further left still wins, as "--bogus --help" has already ended with the unknown
            // option.
            parsed.help = true;
            return parsed;
        } else if (arg == "--version") {
            parsed.version = true;
            return parsed;
        } else if (!arg.empty() && arg[0] == '-') {
            // An empty argument does not come here, as it has no first character to test; it ends
            // the loop and is taken as the command.
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else {
            // Leaves i on the command. Options after it are the command's own and are not checked
            // here.
            break;
        }
    }
    // The loop ran to the end, so there were options at most; an empty argv ends here too.
    if (i == argv.size()) {
        error = "no command given";
        return std::nullopt;
    }
    parsed.command = argv[i];
    // For "-i a.img ls --tsv" the loop stops at i = 2: the command is "ls" and its arguments start
    // at 3, giving "--tsv". With nothing after the command the range is empty.
    parsed.command_args.assign(argv.begin() + static_cast<std::ptrdiff_t>(i) + 1, argv.end());
    return parsed;
}

// The options and the closing notes are fixed text, while the command rows between them come from
// command_table(), so a command added there is listed without a change here. What the notes say of
// defaults, limits and exit codes has to be kept in step with the code by hand.
std::string usage_text() {
    std::string text =
        "usage: fennrook-cli [--classic] [-i IMAGE]... COMMAND [ARGS]\n"
        "\n"
        "  --classic MBR layouts and ext2 volumes with 128-byte inodes only, copy\n"
        "            targets named through the ANSI code page (default: modern)\n"
        "  -i IMAGE  a disk image file as the next drive (0, 1, 2, ...); without -i\n"
        "            the physical drives are read (Windows only). A raw image, or\n"
        "            in modern mode a virtual machine's disk: VHDX, VHD, VMDK, VDI\n"
        "            or QCOW2, told by content\n"
        "  --allow-image-path PATH\n"
        "            a file an image names as its parent, backing file or extent\n"
        "            opens only when it is a regular file in the image's folder or\n"
        "            below it; this opens the one at PATH, as the refusal named it\n"
        "  --passphrase-file FILE  modern mode: a passphrase for the LUKS volumes,\n"
        "            the file's first line without its line end, as if typed\n"
        "  --key-file FILE  modern mode: a key for the LUKS volumes, every byte of\n"
        "            the file (as cryptsetup's --key-file). Both are repeatable;\n"
        "            each is tried on every locked volume. With neither, a\n"
        "            terminal asks once per volume, with echo off; without a\n"
        "            terminal the volumes stay locked\n"
        "  --help    this text\n"
        "  --version the program's version and build\n"
        "\n"
        "commands:\n";
    // A first pass finds the widest "name synopsis", the 1 being the space between the two, so
    // that the second pass can line up the summaries.
    std::size_t width = 0;
    for (const command_row& row : command_table())
        width = std::max(width, std::strlen(row.name) + 1 + std::strlen(row.synopsis));
    for (const command_row& row : command_table()) {
        std::string head = std::string(row.name) + " " + row.synopsis;
        // Pads with spaces and never cuts. With a width of 20, a name of 2 and a synopsis of 6
        // make 9 characters and get 11 spaces; the summary then starts after 2 + 20 + 2 = 24.
        head.resize(std::max(width, head.size()), ' ');
        text += "  " + head + "  " + row.summary + "\n";
    }
    // A backslash the reader is to see is doubled in these literals: a single one before x would
    // begin a hexadecimal escape, and before t or n would put a real tab or line break into the
    // text.
    text +=
        "\n"
        "ITEM is a partition label followed by a path: LABEL[/dir/.../name],\n"
        "for example Harddisk0_Partition1/usr/bin. In modern mode an LVM2 logical\n"
        "volume is a partition labelled as /dev/mapper names it, VG-LV with each\n"
        "dash inside either name doubled: ubuntu--vg-ubuntu--lv/etc for volume\n"
        "ubuntu-lv of group ubuntu-vg. In an ITEM, \\xHH (two hex\n"
        "digits) is that byte and \\\\ one backslash; any other backslash is itself.\n"
        "ls shows names in this form: control bytes and bytes that are not UTF-8\n"
        "as \\xHH, and a name cut with \"...\" where a terminal is too narrow.\n"
        "In modern mode a name in a casefold folder (chattr +F) matches as Linux\n"
        "matches it there, whatever its case: DIR/readme.txt finds ReadMe.TXT.\n"
        "In modern mode a LUKS1 or LUKS2 volume, once unlocked, is listed under\n"
        "its partition's label with the file system or the logical volumes it\n"
        "holds; a locked one is listed as \"LUKS2 encrypted volume, locked\".\n"
        "\n"
        "ls --tsv writes one line per item, its fields separated by tabs: inode,\n"
        "kind, attributes, size, modification time (Unix seconds), name; for the\n"
        "partitions label, type, size in bytes, device path. A tab, newline,\n"
        "carriage return or backslash in a field is written \\t, \\n, \\r or \\\\.\n"
        "\n"
        "find prints the ITEM path of every item below ITEM whose name matches\n"
        "the PATTERN words, one a line, in the form ls shows names: a plain word\n"
        "anywhere in the name, a word with * (any run) or ? (one character) the\n"
        "whole name; case is ignored (Unicode case folding), accents are not\n"
        "(cafe finds no cafe with an accent); every word must match. Links are not\n"
        "followed. --tsv adds the item path to ls --tsv's fields. A folder that\n"
        "cannot be read is named on standard error, the rest still searched.\n"
        "\n"
        "copy asks about files that exist in TARGET when --overwrite=ask is given,\n"
        "or when no --overwrite is given and standard input is a terminal; else\n"
        "--overwrite decides (default none: kept, and counted at the end).\n"
        "In modern mode copy ends with a report of every item not copied as\n"
        "asked: failed, not reached, kept, left out by kind (links with their\n"
        "targets), renamed, or with a name mapped for the target; --report FILE\n"
        "also writes it to FILE as UTF-8 text. Every name the tool prints has\n"
        "its control bytes written \\xHH.\n"
        "In modern mode copy writes files with N writers at once (--jobs N, 1\n"
        "to 64; by default one per processor, 2 to 8), keeps holes of 64 KiB\n"
        "and more as holes where the target can, and sets each file's time\n"
        "once it is complete; a classic copy has one worker.\n"
        "\n"
        "Exit codes:\n"
        "  0    success; in modern mode a copy only when every item arrived as asked\n"
        "  1    an error was reported, or a copy ended early (Abort, the end of\n"
        "       the input before an answer, a full target)\n"
        "  2    a usage error, or an image file that cannot be opened\n"
        "  3    modern mode: a copy finished, but its report lists items left out\n"
        "       by kind, renamed, mapped or kept; or any command done on a volume\n"
        "       whose journal could not be replayed as far as Linux replays it\n"
        "       (its warning says what was left out)\n"
        "  130  a copy cancelled with Ctrl+C\n";
    return text;
}

// The stream is the caller's choice: help that was asked for goes to standard output, while
// usage_error writes the same text to standard error.
void print_usage(std::FILE* to) { write_out(to, usage_text()); }

// The message may quote an image's own names (an extent, a parent): written as every name is.
int usage_error(const std::string& message) {
    // Only the message passes through terminal_lines; the usage text is the program's own.
    // Standard error keeps the text out of output that is piped on.
    write_out(stderr, "fennrook-cli: " + terminal_lines(message) + "\n\n" + usage_text());
    return exit_usage_error;
}

// Leaves the usage text out, which would bury the reason, but returns the same exit code as
// usage_error. Returning the code lets a caller report and leave in one statement.
int argument_error(const std::string& message) {
    write_out(stderr, "fennrook-cli: " + terminal_lines(message) + "\n");
    return exit_usage_error;
}
