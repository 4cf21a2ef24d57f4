// unix_to_filetime: seconds since 1970 as 100-nanosecond units since 1601.
#include "copy/file_time.h"

std::uint64_t unix_to_filetime(std::int64_t seconds) noexcept {
    constexpr std::int64_t seconds_from_1601_to_1970 = 11'644'473'600;
    constexpr std::int64_t units_per_second = 10'000'000;
    return static_cast<std::uint64_t>((seconds + seconds_from_1601_to_1970) * units_per_second);
}
