// user_locale: the environment's locale, made on first use.
#include "views/user_locale.h"

#include <stdexcept>

const std::locale& user_locale() {
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}
