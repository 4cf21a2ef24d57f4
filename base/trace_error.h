// trace_error: where system failures that are not reported to the user go.
#pragma once
#include <cstdint>

// Callers go on as if nothing had been said. On Windows a debugger sees the
// line; elsewhere standard error does when FENNROOK_TRACE=1, as in the unit
// programs.
void trace_error(const char* label, std::uint32_t code) noexcept;
