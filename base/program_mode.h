// program_mode: what the program reads and writes, chosen once per process at the
// front end and handed down to the constructors that need it.
#pragma once
#include <string>
#include <vector>

enum class program_mode {
    classic,  // MBR layouts, ext2 with 128-byte inodes, ANSI copy targets
    modern,   // adds GPT, ext3/ext4, Unicode-safe copy targets
};

inline constexpr const char* classic_flag = "--classic";

// Removes the leading "--classic" arguments; classic when there was one.
inline program_mode take_mode_flag(std::vector<std::string>& args) {
    program_mode mode = program_mode::modern;
    while (!args.empty() && args.front() == classic_flag) {
        mode = program_mode::classic;
        args.erase(args.begin());
    }
    return mode;
}
