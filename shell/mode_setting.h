// The ModernMode switch of fennrook.exe: a REG_DWORD beside the settings, read once
// at start-up and never written, so the saved settings keep their own values only.
#pragma once
#include <string>

#include "base/program_mode.h"

// Modern when the value under HKEY_CURRENT_USER\key_path is a REG_DWORD of 1;
// classic otherwise, also when the key or the value is missing.
program_mode read_mode_setting(const std::string& key_path);
