// The console host on Windows: _isatty, the C runtime's input and a console control handler.
#include <windows.h>
#include <io.h>

#include <atomic>
#include <cstdio>

#include "copy/console_host.h"

namespace {

// Reads typed lines byte by byte and turns Ctrl+C and Ctrl+Break into a flag while an
// interrupt_catcher exists. Windows runs the control handler on a thread of its own, so the flag
// is atomic. Reading consults the same flag.
std::atomic<bool> interrupt_seen{false};

BOOL WINAPI on_control(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupt_seen.store(true);
    return TRUE;
}

}  // namespace

bool standard_input_is_terminal() { return _isatty(_fileno(stdin)) != 0; }

bool standard_error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

std::optional<std::string> read_input_line() {
    std::string line;
    for (;;) {
        const int c = std::fgetc(stdin);
        // A last line without a line end still counts, but text cut off by an interrupt is
        // dropped.
        if (c == EOF) return line.empty() || interrupt_seen.load() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line += static_cast<char>(c);
    }
}

interrupt_catcher::interrupt_catcher() {
    // Cleared before the handler is installed, so an interrupt arriving right afterwards is not
    // wiped out.
    interrupt_seen.store(false);
    SetConsoleCtrlHandler(on_control, TRUE);
}

interrupt_catcher::~interrupt_catcher() { SetConsoleCtrlHandler(on_control, FALSE); }

bool interrupt_catcher::interrupted() const noexcept { return interrupt_seen.load(); }
