// app_settings: the load and save orders of the 21 registry values.
#include "shell/app_settings.h"

#include <cstdio>
#include <optional>

namespace {

constexpr std::int32_t default_column_width = 100;
constexpr std::int32_t default_left_width = 200;

kit::registry_key open_or_create(HKEY parent, const char* path)
{
    HKEY key = nullptr;
    if (!parent || RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                   nullptr) != ERROR_SUCCESS)
        return {};
    return kit::registry_key(key);
}

// At most 4 bytes of any type; a missing value or a longer one is a failure. A
// shorter one fills the low bytes and leaves the rest zero.
std::optional<std::uint32_t> read_value(const kit::registry_key& key, const char* name)
{
    if (!key)
        return std::nullopt;
    std::uint32_t data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExA(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

std::int32_t read_number(const kit::registry_key& key, const char* name, std::int32_t fallback)
{
    const auto value = read_value(key, name);
    return value ? static_cast<std::int32_t>(*value) : fallback;
}

// Only the number 1 means true.
bool read_flag(const kit::registry_key& key, const char* name)
{
    const auto value = read_value(key, name);
    return value ? *value == 1 : true;
}

void write_number(const kit::registry_key& key, const char* name, std::int32_t number)
{
    if (!key)
        return;
    const auto data = static_cast<std::uint32_t>(number);
    RegSetValueExA(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void write_flag(const kit::registry_key& key, const char* name, bool flag) { write_number(key, name, flag ? 1 : 0); }

struct column_value_name {
    char text[64];
    column_value_name(const char* stem, int index) { std::snprintf(text, sizeof text, "%s_%i", stem, index); }
};

}  // namespace

app_settings::app_settings(const std::string& key_path)
{
    main_key_ = open_or_create(HKEY_CURRENT_USER, key_path.c_str());
    show_tool_bar = read_flag(main_key_, "show_tool_bar");
    show_status_bar = read_flag(main_key_, "show_status_bar");
    view_type = read_number(main_key_, "view_type", 0);
    left_key_ = open_or_create(main_key_.get(), "left_view");
    right_key_ = open_or_create(main_key_.get(), "right_view");
    left_width = read_number(left_key_, "left_width", default_left_width);
    auto_arrange_icons = read_flag(right_key_, "auto_arrange_icons");
    for (int i = 0; i < column_slots; ++i) {
        file_widths[i] = read_number(right_key_, column_value_name("file_widths", i).text, default_column_width);
        parts_widths[i] = read_number(right_key_, column_value_name("parts_widths", i).text, default_column_width);
    }
}

app_settings::~app_settings()
{
    write_number(left_key_, "left_width", left_width);
    write_flag(right_key_, "auto_arrange_icons", auto_arrange_icons);
    write_number(main_key_, "view_type", view_type);
    write_flag(main_key_, "show_tool_bar", show_tool_bar);
    write_flag(main_key_, "show_status_bar", show_status_bar);
    for (int i = 0; i < column_slots; ++i) {
        write_number(right_key_, column_value_name("file_widths", i).text, file_widths[i]);
        write_number(right_key_, column_value_name("parts_widths", i).text, parts_widths[i]);
    }
}
