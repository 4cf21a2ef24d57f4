// compare_names through CompareString with the user's default locale.
#include <windows.h>

#include <climits>

#include "views/name_collation.h"

namespace {

int length_of(const std::string& s) { return s.size() > INT_MAX ? INT_MAX : static_cast<int>(s.size()); }

}  // namespace

int compare_names(const std::string& a, const std::string& b) {
    // Lengths rather than -1, so that a name holding a zero byte is compared whole.
    switch (CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), length_of(a), b.data(), length_of(b))) {
        case CSTR_LESS_THAN: return -1;
        case CSTR_GREATER_THAN: return 1;
        default: return 0;
    }
}
