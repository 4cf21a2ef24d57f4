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

constexpr std::array<std::uint8_t, 256> refused_by_windows() {
    auto table = identity_with({'<', '>', ':', '"', '/', '\\', '|', '?', '*'});
    for (int c = 0; c < 0x20; ++c) table[c] = '_';
    return table;
}

// Inside one component the separators must not survive either, nor a NUL,
// which would end the name early for the calls that take it.
constexpr auto component_name_table = identity_with({'\0', ':', '\\', '/'});

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Digits that follow COM and LPT in a device name: 1 to 9 and the superscripts
// one, two and three, as single bytes of the ANSI code page or, for the wide
// calls, as UTF-8.
bool is_port_digit(std::string_view digit, bool utf8) {
    if (digit.size() == 1) {
        const auto byte = static_cast<unsigned char>(digit[0]);
        return (byte >= '1' && byte <= '9') || byte == 0xB9 || byte == 0xB2 || byte == 0xB3;
    }
    return utf8 && (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3");
}

bool is_device_stem(std::string_view stem, bool utf8) {
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (equal_ignoring_case(stem, device)) return true;
    if (stem.size() >= 4 && is_port_digit(stem.substr(3), utf8))
        return equal_ignoring_case(stem.substr(0, 3), "COM") || equal_ignoring_case(stem.substr(0, 3), "LPT");
    return false;
}

// wide: the modern rules, for names that go to the wide calls.
std::string component_name(std::string_view component, bool wide);

}  // namespace

const std::array<std::uint8_t, 256> target_name_table = identity_with({':'});
const std::array<std::uint8_t, 256> modern_name_table = refused_by_windows();

void translate_target_name(std::string& text) {
    for (char& c : text) c = static_cast<char>(target_name_table[static_cast<unsigned char>(c)]);
}

namespace {

std::string component_name(std::string_view component, bool wide) {
    const auto& table = wide ? modern_name_table : component_name_table;
    std::string name;
    name.reserve(component.size() + 1);
    for (char c : component) name += static_cast<char>(table[static_cast<unsigned char>(c)]);

    // Windows drops trailing dots and spaces, so such a name would mean the folder itself or its parent.
    if (name.find_first_not_of(". ") == std::string::npos)
        return std::string(std::max<std::size_t>(name.size(), 1), '_');
    // Dropped, they would also make "a." and "a" one name.
    if (wide)
        for (std::size_t i = name.find_last_not_of(". ") + 1; i < name.size(); ++i) name[i] = '_';

    // The device is meant whatever the extension, and with spaces before it.
    std::string_view stem = std::string_view(name).substr(0, std::min(name.find('.'), name.size()));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    if (is_device_stem(stem, wide)) name.insert(stem.size(), 1, '_');
    return name;
}

}  // namespace

std::string target_component_name(std::string_view component) { return component_name(component, false); }

std::string modern_component_name(std::string_view component) { return component_name(component, true); }

std::string distinct_name(std::string_view name, unsigned k, bool directory) {
    const std::string number = " (" + std::to_string(k) + ")";
    const std::size_t dot = name.rfind('.');
    if (directory || dot == std::string_view::npos || dot == 0) return std::string(name) + number;
    return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

std::string utf8_folder(const std::string& folder, const ansi_reader& utf8_of_ansi) {
    return utf8_parts(folder, "\\/", utf8_of_ansi);
}
