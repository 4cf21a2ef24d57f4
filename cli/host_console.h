// host_console: what the console tool needs from the host system: the physical
// drives, the arguments, host paths, the standard streams, typed lines and
// Ctrl+C turned into a flag.
#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/device_api.h"
#include "disk/luks/secure_bytes.h"

// The machine's physical drives, or none where the tool cannot read them.
std::unique_ptr<device_api> physical_drive_api();

// The arguments after the program name. On Windows they are taken from the
// wide command line as UTF-8, so that names typed there match the UTF-8 names
// Linux volumes hold, byte for byte.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// An argument as the narrow file calls take a path: on Windows the ANSI code
// page, elsewhere the bytes as given. Only classic copy targets go that way.
std::string host_path_of(const std::string& argument);

// Why the image file at a path (UTF-8, as host_file opens it) cannot be read
// ("No such file or directory", "Is a directory", ...), or nothing when it can be.
std::optional<std::string> image_file_problem(const std::string& path);

// Makes standard output pass bytes unchanged (no line-end translation).
void set_binary_stdout();

// Bytes to stdout or stderr; false when they could not all be written. On a
// Windows console the bytes are taken as UTF-8 and shown as such, whatever
// the console's code page; everywhere else they go out unchanged.
bool write_out(std::FILE* stream, std::string_view bytes);

// A terminal, for the tool: on Windows a console (the NUL device, which the C
// runtime counts as a terminal, is none).
bool standard_input_is_terminal();
bool standard_error_is_terminal();

// The width in columns of the terminal the stream goes to; none when it goes
// elsewhere.
std::optional<std::size_t> terminal_width(std::FILE* stream);

// One line of standard input without its line end; none at the end of the
// input or when the read fails (as it does on Windows when Ctrl+C comes).
std::optional<std::string> read_input_line();

// A passphrase typed at the terminal with echo off, after prompt on standard
// error, held in secure memory; none when standard input is no terminal or
// its end comes first.
std::optional<secure_bytes> read_secret_line(const std::string& prompt);

// While one exists, Ctrl+C (and Ctrl+Break on Windows) ends nothing: it only
// raises the flag, which the owner turns into a cancel. A signal handler gets
// no context, so the flag is the one process-wide state here; one catcher at a time.
class interrupt_catcher {
public:
    interrupt_catcher();
    ~interrupt_catcher();
    interrupt_catcher(const interrupt_catcher&) = delete;
    interrupt_catcher& operator=(const interrupt_catcher&) = delete;

    bool interrupted() const noexcept;
};
