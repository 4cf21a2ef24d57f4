// Local time and date formats from the C++ runtime and the environment's locale.
#include <iomanip>
#include <sstream>

#include "views/date_format.h"
#include "views/user_locale.h"

namespace {

// Each text is made in two steps: the calendar fields are copied into a std::tm, then
// std::put_time prints that through a stream imbued with user_locale(), so day names, month names
// and the %x date follow that locale.
std::tm to_tm(const calendar_time& t) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_wday = t.day_of_week;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return tm;
}

std::string formatted(const calendar_time& t, const char* format) {
    const std::tm tm = to_tm(t);
    std::ostringstream out;
    out.imbue(user_locale());
    out << std::put_time(&tm, format);
    return out.str();
}

}  // namespace

bool host_local_time(std::int64_t seconds, std::tm& out) {
    const auto t = static_cast<std::time_t>(seconds);
    // localtime_r returns null when the year does not fit in std::tm, which becomes false here.
    return localtime_r(&t, &out) != nullptr;
}

std::string short_date_time_text(const calendar_time& t) { return formatted(t, "%x %H:%M"); }

std::string long_date_time_text(const calendar_time& t) { return formatted(t, "%A, %d %B %Y %H:%M:%S"); }
