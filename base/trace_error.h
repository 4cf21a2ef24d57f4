// trace_error: where system failures that are not reported to the user go.
#pragma once
#include <cstdint>

// Has no visible effect; callers go on as if nothing had been said.
void trace_error(const char* label, std::uint32_t code) noexcept;
