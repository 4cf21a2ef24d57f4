#include "base/trace_error.h"

#include <windows.h>

#include <cstdio>

// Only a debugger sees it: the failures traced here are the ones the program
// deliberately goes on after.
void trace_error(const char* label, std::uint32_t code) noexcept {
    char line[160];
    std::snprintf(line, sizeof line, "Fennrook: %s%lu\n", label, static_cast<unsigned long>(code));
    OutputDebugStringA(line);
}
