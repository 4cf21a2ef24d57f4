// is_utf8: whether bytes are well-formed UTF-8, the test by which a modern copy
// tells a UTF-8 name from one in some other encoding.
#pragma once
#include <string_view>

// Well-formed in the strict sense: no overlong forms, no surrogates (U+D800 to
// U+DFFF), nothing above U+10FFFF, no sequence cut short. NUL bytes count as
// well-formed.
bool is_utf8(std::string_view bytes) noexcept;
