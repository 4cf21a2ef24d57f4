// compare_names: two item names in the user's collation order, behind one
// seam: CompareString on Windows, the environment's locale elsewhere.
#pragma once
#include <string>

// -1 when a sorts first, +1 when b does, 0 when they are equal or the
// comparison fails. The whole texts are compared.
int compare_names(const std::string& a, const std::string& b);

// The same for modern mode, where names are shown as UTF-8: on Windows in
// Explorer's order (StrCmpLogicalW: case aside, digits by their numbers), the
// environment's locale elsewhere.
int compare_shown_names(const std::string& a, const std::string& b);
