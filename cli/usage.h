// The console tool's arguments before the command, and its usage text.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/program_mode.h"
#include "cli/luks_keys.h"

struct tool_arguments {
    program_mode mode = program_mode::modern;  // --classic first: classic
    std::vector<std::string> images;               // -i, in drive order
    std::vector<std::string> allowed_image_paths;  // --allow-image-path
    std::vector<key_file_argument> key_files;      // --passphrase-file, --key-file, in order
    bool help = false;
    bool version = false;
    std::string command;
    std::vector<std::string> command_args;
};

// None, with the reason in error, when the arguments are not usable.
std::optional<tool_arguments> parse_tool_arguments(std::vector<std::string> argv, std::string& error);

void print_usage(std::FILE* to);

// Prints "fennrook-cli: " + message and the usage on stderr; returns the usage exit code.
int usage_error(const std::string& message);
// The same for an argument that is well formed but not usable: the message alone.
int argument_error(const std::string& message);
