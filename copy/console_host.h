// console_host: what a copy on the console needs from the host: whether the
// standard streams are terminals, typed lines, and Ctrl+C turned into a flag.
#pragma once
#include <optional>
#include <string>

bool standard_input_is_terminal();
bool standard_error_is_terminal();

// One line of standard input without its line end; none at the end of the
// input or when the read fails (as it does on Windows when Ctrl+C comes).
std::optional<std::string> read_input_line();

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
