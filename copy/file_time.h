// unix_to_filetime: ext2 times as Windows file times.
#pragma once
#include <cstdint>

// Seconds since 1970-01-01 00:00:00 UTC (negative before) as 100-nanosecond
// units since 1601-01-01, the FILETIME value.
std::uint64_t unix_to_filetime(std::int64_t seconds) noexcept;
