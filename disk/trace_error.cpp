#include "disk/trace_error.h"

#include <cstdio>
#include <cstdlib>

// Silent unless FENNROOK_TRACE is set, so that a developer can watch the
// failures that the program deliberately passes over.
void trace_error(const char* label, std::uint32_t code) noexcept {
    static const bool enabled = std::getenv("FENNROOK_TRACE") != nullptr;
    if (enabled) std::fprintf(stderr, "trace: %s%lu\n", label, static_cast<unsigned long>(code));
}
