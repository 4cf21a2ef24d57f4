// to_local_time: an ext2 time field as a calendar time in the local time zone.
#pragma once
#include <cstdint>
#include <optional>

#include "views/view_policy.h"

struct calendar_time {
    int year = 0;         // e.g. 1970
    int month = 0;        // 1-12
    int day_of_week = 0;  // 0-6, 0 = Sunday
    int day = 0;          // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;  // always 0: ext2 keeps whole seconds
};

// Nothing for a time the runtime cannot represent: negative seconds, or a
// local time before 1970-01-01 (the Windows runtime refuses both).
std::optional<calendar_time> to_local_time(std::int32_t seconds);

// In 64 bits: the times of modern volumes, before 1970 too, from 1901 to 2446
// whatever the runtime's range. In 32 bits: as above, and nothing for seconds
// outside them.
std::optional<calendar_time> to_local_time(std::int64_t seconds, time_reach reach);
