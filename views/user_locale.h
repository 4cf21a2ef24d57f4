// user_locale: the environment's locale, for the formats and the collation of
// a platform without Windows locale data.
#pragma once
#include <locale>

// The environment's locale, or the classic one when the environment names none
// that is installed. Made once: building a locale is far dearer than using it.
const std::locale& user_locale();
