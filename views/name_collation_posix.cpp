// compare_names through the collate facet of the environment's locale.
#include <locale>

#include "views/name_collation.h"
#include "views/user_locale.h"

// Orders two names by the collation rules of the user's locale and reduces the result to -1, 0 or
// 1; shown names get the very same order.
int compare_names(const std::string& a, const std::string& b) {
    const auto& collate = std::use_facet<std::collate<char>>(user_locale());
    const int order = collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int compare_shown_names(const std::string& a, const std::string& b) { return compare_names(a, b); }
