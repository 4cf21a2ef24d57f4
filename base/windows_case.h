// windows_case: names as Windows compares them in a folder, where two names that
// differ only in case are one.
#pragma once
#include <string>
#include <string_view>

// The name (UTF-8) with each character of the Basic Multilingual Plane in its
// upper case, as a volume's upcase table maps UTF-16 units one by one: no
// expansions (ß stays ß), no normalization, characters beyond the plane kept.
// Bytes that are not UTF-8 are kept as they are.
std::string windows_upper_case(std::string_view utf8);
