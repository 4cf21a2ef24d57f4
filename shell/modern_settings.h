// modern_settings: what modern mode remembers in values of its own, under the
// "Modern" subkey of the program's key: the window's placement and the views'
// modern_view_settings. The classic values are app_settings' and stay as they are.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "kit/handles.h"
#include "views/win32/modern_view_settings.h"

class modern_settings {
public:
    // Opens (or creates) KEY_PATH\Modern under HKEY_CURRENT_USER and reads its values.
    explicit modern_settings(const std::string& key_path);
    // Writes every value back.
    ~modern_settings();
    modern_settings(const modern_settings&) = delete;
    modern_settings& operator=(const modern_settings&) = delete;

    // The frame's normal (restored) rectangle and whether it was maximized; none
    // before the first run.
    struct placement {
        RECT normal{};
        bool maximized = false;
    };
    std::optional<placement> window;
    modern_view_settings views;

private:
    kit::registry_key key_;
};

// Puts the frame where it was, on a screen that still shows it; `show` is the
// start's show command, which a saved maximized state overrides.
void restore_placement(HWND frame, const modern_settings& settings, int show);
// What restore_placement puts back, read from the frame before it goes.
void keep_placement(HWND frame, modern_settings& settings);
