// Target names: the byte tables, and names made safe component by component.
#include "copy/target_name.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::array<std::uint8_t, 256> identity_with(std::initializer_list<std::uint8_t> to_underscore) {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    for (std::uint8_t c : to_underscore) table[c] = '_';
    return table;
}

// Inside one component the separators must not survive either.
constexpr auto component_name_table = identity_with({':', '\\', '/'});

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Digits that follow COM and LPT in a device name: 1 to 9 and, in the ANSI code
// page, the superscripts one, two and three.
bool is_port_digit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '1' && byte <= '9') || byte == 0xB9 || byte == 0xB2 || byte == 0xB3;
}

bool is_device_stem(std::string_view stem) {
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (equal_ignoring_case(stem, device)) return true;
    if (stem.size() == 4 && is_port_digit(stem[3]))
        return equal_ignoring_case(stem.substr(0, 3), "COM") ||
               equal_ignoring_case(stem.substr(0, 3), "LPT");
    return false;
}

}  // namespace

const std::array<std::uint8_t, 256> target_name_table = identity_with({':'});

void translate_target_name(std::string& text) {
    for (char& c : text) c = static_cast<char>(target_name_table[static_cast<unsigned char>(c)]);
}

std::string target_component_name(std::string_view component) {
    std::string name;
    name.reserve(component.size() + 1);
    for (char c : component) name += static_cast<char>(component_name_table[static_cast<unsigned char>(c)]);

    // Windows drops trailing dots and spaces, so such a name would mean the folder itself or its parent.
    if (name.find_first_not_of(". ") == std::string::npos)
        return std::string(std::max<std::size_t>(name.size(), 1), '_');

    // The device is meant whatever the extension, and with spaces before it.
    std::string_view stem = std::string_view(name).substr(0, std::min(name.find('.'), name.size()));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    if (is_device_stem(stem)) name.insert(stem.size(), 1, '_');
    return name;
}
