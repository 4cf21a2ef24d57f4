// command_line: CommandLineToArgvW on the process's own command line.
#include "base/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "base/wide_text.h"

namespace {

// CommandLineToArgvW puts the pointer array and the strings in one block, so a single LocalFree
// releases both.
struct local_free {
    void operator()(LPWSTR* p) const noexcept { LocalFree(p); }
};

}  // namespace

std::optional<std::vector<std::string>> wide_command_line_arguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, local_free> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments) return std::nullopt;
    std::vector<std::string> utf8;
    // Index 0 is the program's name. With no further arguments the result is an empty vector, not
    // nullopt.
    for (int i = 1; i < count; ++i) utf8.push_back(utf8_of(arguments.get()[i]));
    return utf8;
}
