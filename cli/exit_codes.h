// The console tool's exit codes.
#pragma once

inline constexpr int exit_success = 0;
inline constexpr int exit_error_reported = 1;
inline constexpr int exit_usage_error = 2;
// Modern mode: a copy that finished, with items left out by kind, renamed,
// mapped or kept because their target existed, all named in its report.
inline constexpr int exit_copied_with_changes = 3;
// Modern mode: done, on a volume whose journal was replayed short of what
// Linux would replay, as its warning said.
inline constexpr int exit_read_short_of_linux = 3;
// As a shell reports a command ended by Ctrl+C.
inline constexpr int exit_interrupted = 130;
