// to_local_time: an ext2 time field as a calendar time in the local time zone.
#include "views/local_time.h"

#include "views/date_format.h"

namespace {

calendar_time calendar_of(const std::tm& tm) {
    calendar_time t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day_of_week = tm.tm_wday;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

// 400 Gregorian years are a whole number of weeks: shifted by them a time keeps
// its month, day and day of week.
constexpr std::int64_t seconds_per_400_years = 146097LL * 86400;
constexpr int years_per_cycle = 400;
// Below this a local time can fall before 1970, which the Windows runtime refuses.
constexpr std::int64_t runtime_floor = 2 * 86400;

}  // namespace

std::optional<calendar_time> to_local_time(std::int32_t seconds) {
    if (seconds < 0) return std::nullopt;
    std::tm tm{};
    if (!host_local_time(seconds, tm)) return std::nullopt;
    calendar_time t = calendar_of(tm);
    if (t.year < 1970) return std::nullopt;
    return t;
}

std::optional<calendar_time> to_local_time(std::int64_t seconds, time_reach reach) {
    if (reach == time_reach::since_1970_in_32_bits) {
        if (seconds < INT32_MIN || seconds > INT32_MAX) return std::nullopt;
        return to_local_time(static_cast<std::int32_t>(seconds));
    }
    std::tm tm{};
    if (host_local_time(seconds, tm)) return calendar_of(tm);
    // What the runtime refuses (the Windows one takes nothing before 1970) is
    // converted a few cycles later; the zone's rules of that later year apply.
    if (seconds < -1000 * seconds_per_400_years) return std::nullopt;
    const std::int64_t cycles =
        seconds < runtime_floor ? (runtime_floor - seconds + seconds_per_400_years - 1) / seconds_per_400_years : 0;
    seconds += cycles * seconds_per_400_years;
    if (!host_local_time(seconds, tm)) return std::nullopt;
    calendar_time t = calendar_of(tm);
    t.year -= static_cast<int>(cycles) * years_per_cycle;
    return t;
}
