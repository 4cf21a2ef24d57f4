// Dates as the views show them: the list's Modified column and the property page.
#include "views/date_text.h"

#include "views/date_format.h"
#include "views/local_time.h"

// Seconds become local time, then short or long text, with the placeholder standing in when the
// conversion gives no value. The 64-bit forms differ only in passing the caller's reach on; a
// 64-bit time given without one would be narrowed to 32 bits.
std::string list_date_text(std::int32_t seconds) {
    const auto t = to_local_time(seconds);
    return t ? short_date_time_text(*t) : unrepresentable_date_text;
}

std::string long_date_text(std::int32_t seconds) {
    const auto t = to_local_time(seconds);
    return t ? long_date_time_text(*t) : unrepresentable_date_text;
}

std::string list_date_text(std::int64_t seconds, time_reach reach) {
    const auto t = to_local_time(seconds, reach);
    return t ? short_date_time_text(*t) : unrepresentable_date_text;
}

std::string long_date_text(std::int64_t seconds, time_reach reach) {
    const auto t = to_local_time(seconds, reach);
    return t ? long_date_time_text(*t) : unrepresentable_date_text;
}
