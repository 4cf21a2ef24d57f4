#include "base/trace_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Asked for with FENNROOK_TRACE=1, as the unit programs run. Not by default, in
// no build: the end-to-end tests compare the console tool's standard error.
bool tracing() noexcept {
    const char* asked = std::getenv("FENNROOK_TRACE");
    return asked && *asked && std::strcmp(asked, "0") != 0;
}

}  // namespace

// Standard error stands in for the debugger's output: a test sees a failure
// the program deliberately went on after.
void trace_error(const char* label, std::uint32_t code) noexcept {
    if (tracing()) std::fprintf(stderr, "Fennrook: %s%lu\n", label, static_cast<unsigned long>(code));
}
