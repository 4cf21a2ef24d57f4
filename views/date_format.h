// The platform's local-time conversion and locale date formats, behind one seam.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "views/local_time.h"

// The runtime's local-time conversion; false when it gives no calendar time.
bool host_local_time(std::int64_t seconds, std::tm& out);

// The locale's short date, a space, hours:minutes.
std::string short_date_time_text(const calendar_time& t);

// The locale's long date, a space, hours:minutes:seconds.
std::string long_date_time_text(const calendar_time& t);
