// app_settings: the presentation settings of the main window, kept in the per-user registry.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "kit/handles.h"

class app_settings {
public:
    static constexpr const char* default_key_path = "Software\\Quorvane\\Fennrook";
    static constexpr int column_slots = 8;

    // Opens (or creates) the keys under HKEY_CURRENT_USER and reads every value;
    // tests pass a key of their own.
    explicit app_settings(const std::string& key_path = default_key_path);
    // Writes every value back and closes the keys.
    ~app_settings();
    // The key the values are in, under HKEY_CURRENT_USER.
    const std::string& key_path() const noexcept { return key_path_; }
    // Modern mode uses a view type only when it names one of the four views, and
    // writes back the one it uses; classic keeps whatever number it read.
    void use_modern_ranges();
    static constexpr std::int32_t last_view_type = 3;
    app_settings(const app_settings&) = delete;
    app_settings& operator=(const app_settings&) = delete;

    std::array<std::int32_t, column_slots> parts_widths;
    std::array<std::int32_t, column_slots> file_widths;
    bool auto_arrange_icons;
    std::int32_t view_type;
    std::int32_t left_width;
    bool show_tool_bar;
    bool show_status_bar;

private:
    void keep_widths_on_screen();

    std::string key_path_;
    // The main key, its left_view and its right_view subkeys; an array's elements
    // are destroyed last first, so the right key is closed first and the main key last.
    std::array<kit::registry_key, 3> keys_;
};
