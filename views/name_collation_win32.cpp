// compare_names through CompareString with the user's default locale.
#include <windows.h>
#include <shlwapi.h>

#include <climits>

#include "base/wide_text.h"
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

int compare_shown_names(const std::string& a, const std::string& b) {
    const int order = StrCmpLogicalW(wide_name(a).c_str(), wide_name(b).c_str());
    if (order != 0) return order < 0 ? -1 : 1;
    // Names that differ in case only, always the same way round.
    return a < b ? -1 : a > b ? 1 : 0;
}
