// Local times and the date texts of the list and the property page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "views/date_text.h"
#include "views/local_time.h"

namespace {

// Sets TZ for one case and puts the previous value back.
class time_zone_guard {
public:
    explicit time_zone_guard(const char* zone) {
        // Copied into a string before set() runs, because changing the environment may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        set(zone);
    }
    // A null pointer stands for a TZ that was not set at all, so it is removed again and not left
    // behind as an empty value.
    ~time_zone_guard() { set(previous_ ? previous_->c_str() : nullptr); }
    time_zone_guard(const time_zone_guard&) = delete;
    time_zone_guard& operator=(const time_zone_guard&) = delete;

private:
    // Changing the variable alone is not enough: the tzset call makes the C library read it again
    // before the next conversion.
    static void set(const char* zone) {
#ifdef _WIN32
        // An empty value makes _putenv_s remove the variable, which matches unsetenv in the other
        // branch.
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }

    std::optional<std::string> previous_;
};

// Zones spelled the way both the C library here and the Windows runtime read
// them: standard name, hours west of UTC, daylight name. January is standard
// time under any daylight rule.
constexpr const char* utc = "UTC0";
// The number counts hours west, so -1 lies one hour east of UTC and the epoch reads 01:00 there.
constexpr const char* central_europe = "CET-1CEST";
constexpr const char* us_eastern = "EST5EDT";

// Midnight at five hours west of UTC is 05:00 UTC, so this is the first second whose local date
// falls in 1970 in us_eastern; one second less is still 1969 there.
constexpr std::int32_t jan_1_1970_05_00_utc = 5 * 3600;

struct local_time_case {
    const char* description;
    const char* zone;
    std::int32_t seconds;
    // Empty where the conversion must refuse the time.
    std::optional<calendar_time> expected;
};

void expect_calendar_fields(const std::optional<calendar_time>& t, const std::optional<calendar_time>& expected) {
    // A fatal failure leaves this function at once, so expected is not dereferenced when only one
    // side has a value. When both are empty the next line ends the check.
    ASSERT_EQ(t.has_value(), expected.has_value());
    if (!t) return;
    EXPECT_EQ(t->year, expected->year);
    EXPECT_EQ(t->month, expected->month);
    EXPECT_EQ(t->day_of_week, expected->day_of_week);
    EXPECT_EQ(t->day, expected->day);
    EXPECT_EQ(t->hour, expected->hour);
    EXPECT_EQ(t->minute, expected->minute);
    EXPECT_EQ(t->second, expected->second);
    // The inputs are whole seconds, so this is compared with 0 and not with the row's own field.
    EXPECT_EQ(t->milliseconds, 0);
}

class to_local_time_test : public testing::TestWithParam<local_time_case> {};

TEST_P(to_local_time_test, copies_the_calendar_fields) {
    const auto& c = GetParam();
    // The zone has to be in place before the conversion and stay until it is done; the guard
    // restores it when the test body ends.
    time_zone_guard zone(c.zone);
    expect_calendar_fields(to_local_time(c.seconds), c.expected);
}

// The third field is the weekday counted from Sunday = 0, so Thursday is 4. 951868799 is one
// second before 1 March 2000, hence 29 February 23:59:59. The refusal goes by local time:
// jan_1_1970_05_00_utc - 1 is 17999, a positive number, yet it has no calendar time because the
// local clock still shows 1969.
const local_time_case local_time_cases[] = {
    {"epoch_in_utc_is_a_thursday", utc, 0, calendar_time{1970, 1, 4, 1, 0, 0, 0, 0}},
    {"epoch_in_central_europe_is_one_hour_later", central_europe, 0, calendar_time{1970, 1, 4, 1, 1, 0, 0, 0}},
    {"end_of_a_leap_day", utc, 951868799, calendar_time{2000, 2, 2, 29, 23, 59, 59, 0}},
    {"largest_signed_32_bit_time", utc, std::numeric_limits<std::int32_t>::max(),
     calendar_time{2038, 1, 2, 19, 3, 14, 7, 0}},
    {"first_local_second_of_1970_west_of_utc", us_eastern, jan_1_1970_05_00_utc,
     calendar_time{1970, 1, 4, 1, 0, 0, 0, 0}},
    {"negative_time_has_no_calendar_time", utc, -1, std::nullopt},
    {"most_negative_time", utc, std::numeric_limits<std::int32_t>::min(), std::nullopt},
    {"local_time_before_1970_west_of_utc", us_eastern, jan_1_1970_05_00_utc - 1, std::nullopt},
    {"epoch_west_of_utc_is_still_1969", us_eastern, 0, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(zones, to_local_time_test, testing::ValuesIn(local_time_cases),
                         [](const auto& info) { return std::string(info.param.description); });

// The 64-bit times of modern volumes: classic mode keeps the rules above,
// modern mode gives a calendar time from 1901 to 2446.
struct wide_time_case {
    const char* description;
    const char* zone;
    std::int64_t seconds;
    // Selects the time rule through view_policy_for; the same seconds can give a date in one mode
    // and none in the other, as -1 does.
    program_mode mode;
    std::optional<calendar_time> expected;
};

class wide_local_time_test : public testing::TestWithParam<wide_time_case> {};

TEST_P(wide_local_time_test, copies_the_calendar_fields) {
    const auto& c = GetParam();
    time_zone_guard zone(c.zone);
    expect_calendar_fields(to_local_time(c.seconds, view_policy_for(c.mode).times), c.expected);
}

// 4107819967 is above the signed 32-bit limit of 2147483647, so classic refuses it and modern
// gives 2100. The epoch in a name is the multiple of 2^32 on top of a signed 32-bit time:
// 4107819967 = 4294967296 - 187147329, and 13569465600 = 3 * 4294967296 + 684563712. Ten days
// before 1970 is 22 December 1969, 01:00 in central Europe.
const wide_time_case wide_time_cases[] = {
    {"classic_epoch", utc, 0, program_mode::classic, calendar_time{1970, 1, 4, 1, 0, 0, 0, 0}},
    {"classic_has_no_time_before_1970", utc, -1, program_mode::classic, std::nullopt},
    {"classic_has_no_time_beyond_32_bits", utc, 4107819967, program_mode::classic, std::nullopt},
    {"modern_last_second_of_1969", utc, -1, program_mode::modern, calendar_time{1969, 12, 3, 31, 23, 59, 59, 0}},
    {"modern_1960", utc, -302443200, program_mode::modern, calendar_time{1960, 6, 3, 1, 12, 0, 0, 0}},
    {"modern_earliest_32_bit_time", utc, -2147483640, program_mode::modern,
     calendar_time{1901, 12, 5, 13, 20, 46, 0, 0}},
    {"modern_epoch_in_central_europe", central_europe, 0, program_mode::modern,
     calendar_time{1970, 1, 4, 1, 1, 0, 0, 0}},
    {"modern_1969_in_central_europe_winter", central_europe, -3600 * 24 * 10, program_mode::modern,
     calendar_time{1969, 12, 1, 22, 1, 0, 0, 0}},
    {"modern_2100_epoch_1", utc, 4107819967, program_mode::modern, calendar_time{2100, 3, 4, 4, 5, 6, 7, 0}},
    {"modern_2400_epoch_3", utc, 13569465600, program_mode::modern, calendar_time{2400, 1, 6, 1, 0, 0, 0, 0}},
};

// The description becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(modes, wide_local_time_test, testing::ValuesIn(wide_time_cases),
                         [](const auto& info) { return std::string(info.param.description); });

// The two texts are whole expected strings in the build without _WIN32, but only fragments to look
// for in the Windows build.
struct date_text_case {
    const char* description;
    const char* zone;
    std::int32_t seconds;
    const char* list_text;
    const char* long_text;
};

// Shared by both branches below: each defines its own test body and its own date_text_cases, and
// the instantiation after the #endif uses whichever was compiled.
class date_text_test : public testing::TestWithParam<date_text_case> {};

#ifndef _WIN32
// The tests run in the classic locale (the test sets LC_ALL=C), whose short date is %m/%d/%y.
TEST_P(date_text_test, formats_in_the_locale_and_zone) {
    const auto& c = GetParam();
    time_zone_guard zone(c.zone);
    EXPECT_EQ(list_date_text(c.seconds), c.list_text);
    EXPECT_EQ(long_date_text(c.seconds), c.long_text);
}

// The list form stops at minutes: 1000000000 is 01:46:40, shown as 01:46 there and in full in the
// long form.
const date_text_case date_text_cases[] = {
    {"epoch_in_utc", utc, 0, "01/01/70 00:00", "Thursday, 01 January 1970 00:00:00"},
    {"epoch_in_central_europe", central_europe, 0, "01/01/70 01:00", "Thursday, 01 January 1970 01:00:00"},
    {"seconds_only_in_the_long_form", utc, 1000000000, "09/09/01 01:46", "Sunday, 09 September 2001 01:46:40"},
    {"largest_signed_32_bit_time", utc, std::numeric_limits<std::int32_t>::max(), "01/19/38 03:14",
     "Tuesday, 19 January 2038 03:14:07"},
    {"negative_time_shows_the_placeholder", utc, -1, "-", "-"},
    {"local_1969_shows_the_placeholder", us_eastern, 0, "-", "-"},
};

TEST(wide_date_text, modern_mode_shows_dates_outside_32_bits_classic_mode_does_not) {
    time_zone_guard zone(utc);
    EXPECT_EQ(list_date_text(std::int64_t{-302443200}, view_policy_for(program_mode::modern).times), "06/01/60 12:00");
    EXPECT_EQ(long_date_text(std::int64_t{4107819967}, view_policy_for(program_mode::modern).times), "Thursday, 04 March 2100 05:06:07");
    EXPECT_EQ(list_date_text(std::int64_t{-302443200}, view_policy_for(program_mode::classic).times), "-");
    EXPECT_EQ(long_date_text(std::int64_t{4107819967}, view_policy_for(program_mode::classic).times), "-");
    // For a time that fits 32 bits, classic mode must give the same text as the call without a
    // policy.
    EXPECT_EQ(long_date_text(std::int64_t{1000000000}, view_policy_for(program_mode::classic).times), long_date_text(1000000000));
}
#else
// Windows formats by the user's locale, which the test cannot choose; it can
// check that the fields are there and where the placeholder stands.
TEST_P(date_text_test, formats_in_the_locale_and_zone) {
    const auto& c = GetParam();
    time_zone_guard zone(c.zone);
    const std::string list = list_date_text(c.seconds);
    const std::string long_form = long_date_text(c.seconds);
    // A placeholder row needs the whole text to match. Searching for "-" would prove nothing,
    // since a formatted date may contain a hyphen itself.
    if (std::string(c.list_text) == unrepresentable_date_text) {
        EXPECT_EQ(list, unrepresentable_date_text);
        EXPECT_EQ(long_form, unrepresentable_date_text);
        return;
    }
    // The fragments leave out the hour, so ":46:40" is found whether the locale uses a 12-hour or
    // a 24-hour clock.
    EXPECT_NE(list.find(c.list_text), std::string::npos) << list;
    EXPECT_NE(long_form.find(c.long_text), std::string::npos) << long_form;
    EXPECT_GT(long_form.size(), list.size());
}

// Year in the short form; year and seconds in the long form.
const date_text_case date_text_cases[] = {
    {"epoch_in_utc", utc, 0, "1970", ":00:00"},
    {"seconds_only_in_the_long_form", utc, 1000000000, "2001", ":46:40"},
    {"largest_signed_32_bit_time", utc, std::numeric_limits<std::int32_t>::max(), "2038", ":14:07"},
    {"negative_time_shows_the_placeholder", utc, -1, "-", "-"},
    {"local_1969_shows_the_placeholder", us_eastern, 0, "-", "-"},
};

TEST(wide_date_text, modern_mode_shows_dates_outside_32_bits_classic_mode_does_not) {
    time_zone_guard zone(utc);
    // Only the year is looked for, as the order of the date's parts depends on the locale; the
    // classic checks below can compare the whole text.
    EXPECT_NE(list_date_text(std::int64_t{-302443200}, view_policy_for(program_mode::modern).times).find("1960"), std::string::npos);
    EXPECT_NE(long_date_text(std::int64_t{4107819967}, view_policy_for(program_mode::modern).times).find("2100"), std::string::npos);
    EXPECT_EQ(list_date_text(std::int64_t{-302443200}, view_policy_for(program_mode::classic).times), "-");
    EXPECT_EQ(long_date_text(std::int64_t{4107819967}, view_policy_for(program_mode::classic).times), "-");
}
#endif

INSTANTIATE_TEST_SUITE_P(zones, date_text_test, testing::ValuesIn(date_text_cases),
                         [](const auto& info) { return std::string(info.param.description); });

}  // namespace
