// Dates as the views show them: the list's Modified column and the property page.
#pragma once
#include <cstdint>
#include <string>

#include "views/view_policy.h"

// Shown instead of a date the local-time conversion cannot represent.
inline constexpr const char* unrepresentable_date_text = "-";

// Short date and hours:minutes in the user's locale.
std::string list_date_text(std::int32_t seconds);

// Long date and hours:minutes:seconds in the user's locale.
std::string long_date_text(std::int32_t seconds);

// The same for the 64-bit times of items (full_mtime and its kin); within 32
// bits exactly as above.
std::string list_date_text(std::int64_t seconds, time_reach reach);
std::string long_date_text(std::int64_t seconds, time_reach reach);
