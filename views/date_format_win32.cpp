// Local time from the C runtime and date formats from the user's Windows locale.
#include <windows.h>

#include "views/date_format.h"

namespace {

// Copies the calendar fields into a SYSTEMTIME and lets the Windows locale functions write date
// and time separately, then joins the two with a space. The short and long texts differ just in
// the flags they pass down.
SYSTEMTIME to_system_time(const calendar_time& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDayOfWeek = static_cast<WORD>(t.day_of_week);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.milliseconds);
    return st;
}

constexpr int format_buffer_size = 128;

// Date, one space, time; a part the system cannot format stays empty.
std::string date_and_time(const calendar_time& t, DWORD date_flags, DWORD time_flags) {
    const SYSTEMTIME st = to_system_time(t);
    char date[format_buffer_size] = {};
    char time[format_buffer_size] = {};
    // The null format string lets the flags choose the locale's own pattern. A return of 0 means
    // failure, and the buffer is then cut to an empty string so that no partial text shows.
    if (GetDateFormatA(LOCALE_USER_DEFAULT, date_flags, &st, nullptr, date, format_buffer_size) == 0) date[0] = '\0';
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, time_flags, &st, nullptr, time, format_buffer_size) == 0) time[0] = '\0';
    return std::string(date) + " " + time;
}

}  // namespace

bool host_local_time(std::int64_t seconds, std::tm& out) {
    const __time64_t t = seconds;
    // Returns an error number, so zero is success, and takes the output before the input, the
    // reverse of localtime_r.
    return _localtime64_s(&out, &t) == 0;
}

std::string short_date_time_text(const calendar_time& t) {
    // LOCALE_NOUSEROVERRIDE takes the locale's standard formats and ignores the user's own changes
    // to them.
    return date_and_time(t, LOCALE_NOUSEROVERRIDE | DATE_SHORTDATE, LOCALE_NOUSEROVERRIDE | TIME_NOSECONDS);
}

std::string long_date_time_text(const calendar_time& t) {
    return date_and_time(t, LOCALE_NOUSEROVERRIDE | DATE_LONGDATE, LOCALE_NOUSEROVERRIDE);
}
