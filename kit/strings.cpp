// kit strings: loading from the string table.
#include "kit/strings.h"

#include <vector>

#include "kit/module.h"

namespace kit {

// Copies string-table texts out of the program's resources, narrow or wide, through a temporary
// buffer with one extra place for the terminator. The returned length sizes the result, so a
// failed load gives an empty string.
std::string load_string(UINT id, int max_chars) {
    std::vector<char> buffer(static_cast<std::size_t>(max_chars) + 1, '\0');
    const int length = LoadStringA(app_module().instance(), id, buffer.data(), max_chars + 1);
    return std::string(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::wstring load_wide_string(UINT id, int max_chars) {
    std::vector<wchar_t> buffer(static_cast<std::size_t>(max_chars) + 1, L'\0');
    const int length = LoadStringW(app_module().instance(), id, buffer.data(), max_chars + 1);
    return std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

}  // namespace kit
