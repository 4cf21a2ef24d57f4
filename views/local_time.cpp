// to_local_time: an ext2 time field as a calendar time in the local time zone.
#include "views/local_time.h"

#include "views/date_format.h"

std::optional<calendar_time> to_local_time(std::int32_t seconds)
{
    if (seconds < 0)
        return std::nullopt;
    std::tm tm{};
    if (!host_local_time(seconds, tm))
        return std::nullopt;
    calendar_time t;
    t.year = tm.tm_year + 1900;
    if (t.year < 1970)
        return std::nullopt;
    t.month = tm.tm_mon + 1;
    t.day_of_week = tm.tm_wday;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}
