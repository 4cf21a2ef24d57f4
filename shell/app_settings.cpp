// app_settings: the 21 registry values, one table for loading and saving.
#include "shell/app_settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

namespace {

constexpr std::int32_t default_column_width = 100;
constexpr std::int32_t default_left_width = 200;

kit::registry_key open_or_create(HKEY parent, const char* path) {
    HKEY key = nullptr;
    if (!parent || RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                   nullptr) != ERROR_SUCCESS)
        return {};
    return kit::registry_key(key);
}

// At most 4 bytes of any type; a missing value or a longer one is a failure. A
// shorter one fills the low bytes and leaves the rest zero.
std::optional<std::uint32_t> read_value(const kit::registry_key& key, const char* name) {
    if (!key) return std::nullopt;
    std::uint32_t data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExA(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

std::int32_t read_number(const kit::registry_key& key, const char* name, std::int32_t fallback) {
    const auto value = read_value(key, name);
    return value ? static_cast<std::int32_t>(*value) : fallback;
}

// Only the number 1 means true.
bool read_flag(const kit::registry_key& key, const char* name) {
    const auto value = read_value(key, name);
    return value ? *value == 1 : true;
}

void write_number(const kit::registry_key& key, const char* name, std::int32_t number) {
    if (!key) return;
    const auto data = static_cast<std::uint32_t>(number);
    RegSetValueExA(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void write_flag(const kit::registry_key& key, const char* name, bool flag) { write_number(key, name, flag ? 1 : 0); }

// The column widths: stem "_" index, for each index both stems in turn, after the scalars.
struct column_values {
    const char* stem;
    std::array<std::int32_t, app_settings::column_slots> app_settings::*widths;
};
constexpr column_values column_value_stems[] = {
    {"file_widths", &app_settings::file_widths},
    {"parts_widths", &app_settings::parts_widths},
};
struct column_value_name {
    char text[64];
    column_value_name(const char* stem, int index) { std::snprintf(text, sizeof text, "%s_%i", stem, index); }
};

// Positions in the settings' array of keys.
enum class key_slot : std::size_t { main = 0, left = 1, right = 2 };

// One value of the registry and its field. A flag reads as true only from 1 and
// writes 1 or 0; a number is kept as it is.
struct scalar_value {
    key_slot key;
    const char* name;
    bool app_settings::*flag;
    std::int32_t app_settings::*number;
    std::int32_t fallback;
    int save_step;
};

// The scalar values in load order; save_step gives the order of saving.
constexpr scalar_value scalar_values[] = {
    {key_slot::main, "show_tool_bar", &app_settings::show_tool_bar, nullptr, 0, 3},
    {key_slot::main, "show_status_bar", &app_settings::show_status_bar, nullptr, 0, 4},
    {key_slot::main, "view_type", nullptr, &app_settings::view_type, 0, 2},
    {key_slot::left, "left_width", nullptr, &app_settings::left_width, default_left_width, 0},
    {key_slot::right, "auto_arrange_icons", &app_settings::auto_arrange_icons, nullptr, 0, 1},
};
constexpr int scalar_value_count = static_cast<int>(std::size(scalar_values));

}  // namespace

app_settings::app_settings(const std::string& key_path) : key_path_(key_path) {
    auto& main_key = keys_[static_cast<std::size_t>(key_slot::main)];
    main_key = open_or_create(HKEY_CURRENT_USER, key_path.c_str());
    keys_[static_cast<std::size_t>(key_slot::left)] = open_or_create(main_key.get(), "left_view");
    keys_[static_cast<std::size_t>(key_slot::right)] = open_or_create(main_key.get(), "right_view");
    for (const scalar_value& v : scalar_values) {
        const kit::registry_key& key = keys_[static_cast<std::size_t>(v.key)];
        if (v.flag)
            this->*v.flag = read_flag(key, v.name);
        else
            this->*v.number = read_number(key, v.name, v.fallback);
    }
    for (int i = 0; i < column_slots; ++i) {
        for (const column_values& c : column_value_stems)
            (this->*c.widths)[i] = read_number(keys_[static_cast<std::size_t>(key_slot::right)],
                                               column_value_name(c.stem, i).text, default_column_width);
    }
    keep_widths_on_screen();
}

// A width wider than every screen hides what comes after it, and one near the int's
// end overflows the layout's sums; -1 (the control's own width) stays.
void app_settings::keep_widths_on_screen() {
    const std::int32_t screen =
        std::max({GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CXSCREEN), default_left_width});
    const auto on_screen = [screen](std::int32_t width) { return std::clamp(width, 0, screen); };
    left_width = on_screen(left_width);
    for (const column_values& c : column_value_stems)
        for (std::int32_t& width : this->*c.widths)
            if (width != -1) width = on_screen(width);
}

void app_settings::use_modern_ranges() {
    if (view_type < 0 || view_type > last_view_type) view_type = 0;
}

app_settings::~app_settings() {
    for (int step = 0; step < scalar_value_count; ++step) {
        for (const scalar_value& v : scalar_values) {
            if (v.save_step != step) continue;
            const kit::registry_key& key = keys_[static_cast<std::size_t>(v.key)];
            if (v.flag)
                write_flag(key, v.name, this->*v.flag);
            else
                write_number(key, v.name, this->*v.number);
        }
    }
    for (int i = 0; i < column_slots; ++i) {
        for (const column_values& c : column_value_stems)
            write_number(keys_[static_cast<std::size_t>(key_slot::right)], column_value_name(c.stem, i).text,
                         (this->*c.widths)[i]);
    }
}
